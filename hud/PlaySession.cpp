/*
 * Keeps one finder function per play mode and calls it on every lookup, so no controller pointer
 * is stored here.
 */
#include "hud/PlaySession.h"

#include <array>

namespace {
// Play modes 1 (mission) and 2 (survival).
std::array<std::function<PlaySession*()>, 3>& Providers() {
    // Built on first use, so registration does not depend on static initialisation order; slot 0
    // stays empty.
    static std::array<std::function<PlaySession*()>, 3> providers;
    return providers;
}
}  // namespace

PlaySession* PlaySession::ForMode(int mode) {
    if (mode < 1 || mode >= static_cast<int>(Providers().size())) return nullptr;
    const auto& running = Providers()[static_cast<size_t>(mode)];
    return running ? running() : nullptr;
}

void PlaySession::Provide(int mode, std::function<PlaySession*()> running) {
    if (mode < 1 || mode >= static_cast<int>(Providers().size())) return;
    Providers()[static_cast<size_t>(mode)] = std::move(running);
}
