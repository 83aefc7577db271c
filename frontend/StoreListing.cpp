/*
 * Checks package identifiers before they reach the phone bridge. AddressOf and Open both call
 * IsPackageId first and log a refusal, and OwnAddress goes through AddressOf, so the platform's
 * own identifier is checked too.
 */
#include "frontend/StoreListing.h"

#include "engine/application.h"
#include "engine/log.h"
#include "platform/PhoneBridge.h"

namespace {
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

bool StoreListing::IsPackageId(std::string_view id) {
    int names = 0;
    size_t start = 0;
    // The bound is <= so that a trailing dot is noticed: in "a.b." the last start is 4, equal to
    // the size, which gives an empty name and a refusal.
    while (start <= id.size()) {
        size_t dot = id.find('.', start);
        std::string_view name = id.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (name.empty() || !IsLetter(name.front())) return false;
        for (char c : name)
            if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
        ++names;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // "game" has one name and is refused; "a.b" has two and passes.
    return names >= 2;
}

std::string StoreListing::AddressOf(const std::string& packageId) {
    if (!IsPackageId(packageId)) {
        eng::Log::Error("store listing: not a package identifier; no address made");
        return "";
    }
    return plat::PhoneBridge::StorePageAddress(packageId);
}

std::string StoreListing::OwnAddress() {
    return AddressOf(eng::Application::identifier());
}

bool StoreListing::Open(const std::string& packageId) {
    if (!IsPackageId(packageId)) {
        eng::Log::Error("store listing: not a package identifier; no page opened");
        return false;
    }
    plat::PhoneBridge::OpenStorePage(packageId);
    return true;
}
