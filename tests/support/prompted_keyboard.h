#pragma once
// The scripted keys, with a say for the test whenever the station looks for
// a key and none is left: the first of the steps runs then, and stays first
// until it returns true. A wait that outlasts the fake clock's patience
// fails the test instead of hanging it.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>

#include "testing/fakes.h"

class PromptedKeyboard final : public KeyboardSurface {
  public:
    using Step = std::function<bool()>;
    PromptedKeyboard(ScriptedKeyboard& script, FakeClock& clock) : script_(script), clock_(clock) {}
    void then(Step step) { steps_.push_back(std::move(step)); }
    bool keyWaiting() override {
        if (clock_.nowMs() > kPatienceMs) throw std::runtime_error("the station waited too long");
        if (script_.keys.empty() && !steps_.empty()) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            if (!step()) steps_.push_front(std::move(step));
        }
        return script_.keyWaiting();
    }
    int readKey() override {
        keyWaiting();
        return script_.readKey();
    }

  private:
    static constexpr std::uint64_t kPatienceMs = 600000;
    ScriptedKeyboard& script_;
    FakeClock& clock_;
    std::deque<Step> steps_;
};
