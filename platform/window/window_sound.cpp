// The window's speaker: a square wave on an SDL audio device, opened on
// the thread that asks for a tone so that the tone keeps its whole length,
// and let go by the window thread once the speaker has been quiet a while.

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/window/sdl_window_internal.h"
#include "platform/window/square_wave.h"

namespace platform {
namespace {

constexpr Uint16 kAudioBufferSamples = 512;  // about 12 ms: short tones keep their length

void ignoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                       const char* /*format*/, ...) {}

// ALSA without a sound card prints a screenful of its own diagnostics while
// the open fails; running silent needs no such explanation. SDL loads the
// library itself, so its handler is set through the same loaded copy.
void quietAlsa() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
    void* library = SDL_LoadObject("libasound.so.2");
    if (library == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto setHandler =
        reinterpret_cast<SetHandler>(SDL_LoadFunction(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(&ignoreAlsaMessage);
    SDL_UnloadObject(library);
}

}  // namespace

void SdlWindow::Impl::initAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    quietAlsa();
    std::lock_guard lock(audioMutex);
    audioState = AudioState::Closed;
}

void SdlWindow::Impl::askTone(int hz) {
    std::lock_guard lock(audioMutex);
    toneHz.store(hz);
    followTheSpeaker();
}

void SdlWindow::Impl::followTheSpeaker() {
    speakerUse.set(toneHz.load(), sound.load(), Clock::now());
    if (speakerUse.heard() && audioState == AudioState::Closed) openAudioDevice();
}

void SdlWindow::Impl::letAudioGoWhenQuiet() {
    std::lock_guard lock(audioMutex);
    if (audioState != AudioState::Open || !speakerUse.quietLongEnough(Clock::now())) return;
    SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    audioState = AudioState::Closed;
}

void SdlWindow::Impl::openAudioDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kAudioBufferSamples;
    wanted.callback = &Impl::fillAudio;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    audioDevice =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audioDevice == 0) {
        audioState = AudioState::Unavailable;
        return;
    }
    audioState = AudioState::Open;
    // The callback starts with the device, so these are settled first.
    audioRateHz = obtained.freq > 0 ? obtained.freq : kWantedSampleRateHz;
    audioPhase = 0.0;
    SDL_PauseAudioDevice(audioDevice, 0);
}

void SDLCALL SdlWindow::Impl::fillAudio(void* userdata, Uint8* stream, int lengthBytes) {
    auto* self = static_cast<Impl*>(userdata);
    fillSquareWave(reinterpret_cast<std::int16_t*>(stream),
                   lengthBytes / static_cast<int>(sizeof(std::int16_t)),
                   self->toneHz.load(std::memory_order_relaxed), self->audioRateHz,
                   self->sound.load(std::memory_order_relaxed), self->audioPhase);
}

void SdlWindow::Impl::closeAudio() {
    // From here on a tone asks nothing of SDL.
    std::lock_guard lock(audioMutex);
    if (audioState == AudioState::Open) SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    audioState = AudioState::Unavailable;
}

}  // namespace platform
