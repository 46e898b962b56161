#pragma once
// The texts by which two salvo stations ask again for what the line lost.
// They are used only once the other station's READY words have offered
// them. Each travels in an ordinary plain frame and is taken only when both
// of its copies arrived alike, so that a damaged one is dropped, and asked
// for again, rather than acted on. None holds a keyword of the game's own
// messages other than its own kind: should one reach a station that knows
// only those, it reads as what it is (a shot, a chat line, a peek request)
// or as nothing at all. The keywords, formats and the READY word that
// offers them are in the line's catalogue.

#include <cstddef>
#include <cstdint>

#include "link/catalogue.h"

// The text of a frame received whole: `received` is exactly "T#T#" with
// both copies alike. T is copied into `text`, which holds `size` bytes.
bool wholeText(const char* received, char* text, std::size_t size);

// A shot with its number among the shooter's shots of the game, from 1:
// "TIRO<column letter><row digit> <number>".
struct NumberedShot {
    int x = 0;
    int y = 0;
    std::uint32_t number = 0;
};
void formatShot(char* text, std::size_t size, const NumberedShot& shot);
bool parseShot(const char* text, NumberedShot& shot);

// What a shot did, with what its report says: "ALVO <number> <cell> -",
// or with "C<size>" for a hit ship that still floats and "A<size>" for one
// that sank.
enum class Report : char { None = '-', Hit = 'C', Sunk = 'A' };
struct ShotAnswer {
    std::uint32_t number = 0;
    std::uint8_t cell = 0;
    Report report = Report::None;
    int shipSize = 0;
};
void formatAnswer(char* text, std::size_t size, const ShotAnswer& answer);
bool parseAnswer(const char* text, ShotAnswer& answer);

// The shooter has stored the answer to its shot: "VISTO <number>".
void formatSeen(char* text, std::size_t size, std::uint32_t number);
bool parseSeen(const char* text, std::uint32_t& number);

// A chat line with its number among the sender's lines: "<number> MENSAGE
// <line>"; a station that knows only the game's own messages shows it as
// the chat line it is. `line` points into `text`.
void formatChat(char* text, std::size_t size, std::uint32_t number, const char* line);
bool parseChat(char* text, std::uint32_t& number, char*& line);

// The chat line has been shown: "LIDO <number>".
void formatChatRead(char* text, std::size_t size, std::uint32_t number);
bool parseChatRead(const char* text, std::uint32_t& number);

// A column asked for as a frame of its own: "PEEK<column letter> 1".
void formatColumnRequest(char* text, std::size_t size, int x);
bool parseColumnRequest(const char* text, int& x);

// The ten cells of a column, one hex digit each: "COLUNA <letter> <cells>".
void formatColumn(char* text, std::size_t size, int x, const std::uint8_t (&cells)[10]);
bool parseColumn(const char* text, int& x, std::uint8_t (&cells)[10]);

// Whether a received frame, whole or not, begins a copy the way the
// numbered shots, chat lines or column requests do. Such a frame is never
// one of the game's own: a damaged one is dropped rather than read the
// game's way.
bool looksLikeNumberedShot(const char* received);
bool looksLikeNumberedChat(const char* received);
bool looksLikeColumnRequest(const char* received);

// Whether a damaged frame may be a numbered shot, though no copy begins as
// one: after the cell of a TIRO in it comes a blank, a digit or the end of
// the text (a blank damaged into a zero byte or an end mark), where the
// game's own shot has its '#'. A frame with one copy of the game's own shot
// whole, or with a chat keyword (a chat line may hold anything), is not.
bool mayBeNumberedShot(const char* received);
