/*
 * Keeps one finder in a function-local static, built on first use; each lookup calls it afresh.
 */
#include "hud/ShopCounters.h"

namespace {
std::function<ShopCounters*()>& Provider() {
    static std::function<ShopCounters*()> provider;
    return provider;
}
}  // namespace

ShopCounters* ShopCounters::Open() {
    return Provider() ? Provider()() : nullptr;
}

void ShopCounters::Provide(std::function<ShopCounters*()> open) {
    Provider() = std::move(open);
}
