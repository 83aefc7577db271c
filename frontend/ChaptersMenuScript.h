// The chapters panel's record of its level buttons, five per chapter. Layout data only.
#pragma once

#include <vector>

#include "engine/component.h"

class ChaptersMenuScript : public eng::Component {
public:
    // The five level buttons of one chapter.
    struct Chapters {
        eng::Ref<eng::GameObject> Chapter1, Chapter2, Chapter3, Chapter4, Chapter5;
        BRASTION_FIELDS(Chapters, Chapter1, Chapter2, Chapter3, Chapter4, Chapter5)
    };

    std::vector<Chapters> ChapterNumbers;

    BRASTION_FIELDS(ChaptersMenuScript, ChapterNumbers)
};
