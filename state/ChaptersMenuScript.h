// The chapters panel's record of its level buttons, five per chapter. Layout data only.
#pragma once

#include <vector>

#include "engine/component.h"

class ChaptersMenuScript : public eng::Component {
public:
    // The five level buttons of one chapter.
    struct Chapters {
        eng::Ref<eng::GameObject> Chapter1, Chapter2, Chapter3, Chapter4, Chapter5;
        void Fields(eng::FieldMap& f) {
            f("Chapter1", Chapter1);
            f("Chapter2", Chapter2);
            f("Chapter3", Chapter3);
            f("Chapter4", Chapter4);
            f("Chapter5", Chapter5);
        }
    };

    std::vector<Chapters> ChapterNumbers;

    void Fields(eng::FieldMap& f) override { f("ChapterNumbers", ChapterNumbers); }
};
