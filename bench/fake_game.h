#pragma once
// One station plays a whole game on the FakeMachine doubles, against a
// scripted other station on the in-memory cable that behaves as a real one
// would: it answers the synchronisation, sends its READY once its player
// has placed, answers shots (a hit's report only after the hit's tones)
// and peek requests (after the acknowledgement's 500 ms, a cell every
// 25 ms), shoots and chats in its own turns and, beaten, announces its
// defeat. A scripted player at the station types at each prompt after a
// player's pause. Both sides are timed on the fake clock.

#include <cstdint>

struct FakeGameOutcome {
    int exitStatus = -1;
    bool won = false;               // the station was told it had won
    std::uint64_t fakeMs = 0;       // length of the game on the fake clock
    int presents = 0;               // pictures handed to the video surface
    int shotsAnswered = 0;          // the other station's shots it answered
    int shotsFired = 0;             // its own shots the other station answered
    std::uint64_t allocations = 0;  // the game's, from the first screen to the end
    const char* trouble = nullptr;  // why the script could not go on, if it could not
};

FakeGameOutcome playFakeGame();
