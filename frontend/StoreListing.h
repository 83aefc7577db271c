// The app-store listing pages the front end opens: the game's own (rate and share) and those of
// the studio's two other titles (more games). The other titles' package identifiers live here and
// nowhere else; the store host is the phone bridge's.
#pragma once

#include <string>
#include <string_view>

class StoreListing {
public:
    static constexpr std::string_view kMoreGameOne = "com.brastion.skystrike";
    static constexpr std::string_view kMoreGameTwo = "com.brastion.desertconvoy";

    // A package identifier as the store accepts it: two or more dot-separated names, each a
    // letter followed by letters, digits or underscores. Anything else could change what the
    // listing address points at, so it is never put into one.
    static bool IsPackageId(std::string_view id);
    // The listing address of `packageId`, or "" (logged) when it is not a package identifier.
    static std::string AddressOf(const std::string& packageId);
    // The listing address of the installed game, from the identifier the platform reports.
    static std::string OwnAddress();
    // Opens the listing page of `packageId` through the phone bridge; false (logged, nothing
    // opened) when it is not a package identifier.
    static bool Open(const std::string& packageId);
};
