#include "game/game_events.h"

#include <algorithm>
#include <array>

namespace {

// A station has few observers; a fixed table keeps publishing free of
// allocation on the game's thread.
constexpr std::size_t kMostObservers = 8;
std::array<GameObserver*, kMostObservers> observers{};
std::size_t observerCount = 0;

}  // namespace

void addGameObserver(GameObserver* observer) {
    if (observer == nullptr || observerCount == kMostObservers) return;
    observers[observerCount++] = observer;
}

void removeGameObserver(GameObserver* observer) {
    const auto end = observers.begin() + static_cast<std::ptrdiff_t>(observerCount);
    const auto kept = std::remove(observers.begin(), end, observer);
    observerCount = static_cast<std::size_t>(kept - observers.begin());
}

void removeAllGameObservers() {
    observerCount = 0;
}

void publishGameEvent(const GameEvent& event) {
    for (std::size_t i = 0; i < observerCount; ++i) observers[i]->onGameEvent(event);
}
