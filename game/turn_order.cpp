#include "game/turn_order.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "game/ready_words.h"
#include "link/catalogue.h"

TurnOrder turnOrder;

namespace {

// Copies of READYs with words, from frames that came damaged, each with how
// often it came: a copy alike with one of them has had its fields read
// twice, as in a whole frame, only from two frames. A station with no words
// is read from one frame, as always.
constexpr int kRememberedReadyCopies = 8;
struct RememberedReady {
    char text[kReadyTextSize] = {};
    Claim claim = Claim::FinishedFirst;
    std::uint32_t token = 0;
    int votes = 0;  // 0: a free slot
};
RememberedReady rememberedCopies[kRememberedReadyCopies];
int nextCopySlot = 0;
bool wordsSeen = false;

}  // namespace

void resetTurnOrder() {
    turnOrder = TurnOrder{};
    for (RememberedReady& copy : rememberedCopies) copy = RememberedReady{};
    nextCopySlot = 0;
    wordsSeen = false;
}

namespace {

constexpr std::size_t longestReadyText() {
    // The claim and a blank, a token of ten digits, a blank and the flag.
    std::size_t length = lengthOf(kReadyKeywordAndBlank) + 2 + 10 + 2;
    for (const std::string_view word : kReadyWords) length += 1 + word.size();
    return length + 1;
}
static_assert(longestReadyText() <= kReadyTextSize, "a READY with every word is cut short");

}  // namespace

void formatReady(char* text, std::size_t size) {
    char words[kReadyTextSize] = "";
    for (std::size_t i = 0; i < kReadyWordCount; ++i) {
        const ReadyWord word = static_cast<ReadyWord>(i);
        if (!weOffer(word)) continue;
        const std::string_view shown = readyWordText(word);
        const std::size_t used = std::strlen(words);
        std::snprintf(words + used, sizeof words - used, " %.*s", static_cast<int>(shown.size()),
                      shown.data());
    }
    std::snprintf(text, size, kReadyFormat, static_cast<int>(turnOrder.ourClaim),
                  static_cast<unsigned>(turnOrder.ourToken), turnOrder.heardPeer ? 1 : 0, words);
}

namespace {

// Which words of kReadyWords a copy carries, by ReadyWord.
using WordsCarried = std::array<bool, kReadyWordCount>;

struct ReadyFields {
    Claim claim;
    std::uint32_t token;
    bool heardUs;
    WordsCarried words;
};

bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Reads the words after the fields, each " WORD" of capitals and digits, up
// to the end of the copy; returns where that is, or null when the copy
// holds anything else. A word it does not know is passed over.
const char* readWords(const char* p, WordsCarried& carried) {
    carried = {};
    while (p[0] == ' ') {
        const char* word = p + 1;
        const char* end = word;
        while (isWordCharacter(*end)) ++end;
        if (end == word) return nullptr;
        const std::string_view read(word, static_cast<std::size_t>(end - word));
        for (std::size_t i = 0; i < kReadyWordCount; ++i) {
            if (read == kReadyWords[i]) carried[i] = true;
        }
        p = end;
    }
    return p;
}

// Reads " <claim> <token> <heard>" and any words right behind a READY
// keyword.
bool parseFields(const char* after, ReadyFields& fields) {
    if (after[0] != ' ' || (after[1] != '1' && after[1] != '2') || after[2] != ' ') return false;
    const char* p = after + 3;
    std::uint64_t token = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 10) {
        token = token * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || token > 0xFFFFFFFFu) return false;
    if (p[0] != ' ' || (p[1] != '0' && p[1] != '1')) return false;
    fields.heardUs = p[1] == '1';
    const char* end = readWords(p + 2, fields.words);
    if (end == nullptr || (*end != kSeparator && *end != '\0')) return false;
    fields.claim = after[1] == '1' ? Claim::FinishedFirst : Claim::FinishedSecond;
    fields.token = static_cast<std::uint32_t>(token);
    return true;
}

// "T#T#" exactly: nothing of the frame was lost, damaged or added.
bool bothCopiesAlike(const char* received) {
    const char* separator = std::strchr(received, kSeparator);
    if (separator == nullptr) return false;
    const std::size_t length = static_cast<std::size_t>(separator - received);
    const char* second = separator + 1;
    return std::strncmp(received, second, length) == 0 && second[length] == kSeparator &&
           second[length + 1] == '\0';
}

// As bothCopiesAlike, or a frame caught late: the first copy lost only
// bytes of its keyword, and what is left of it repeats the end of the
// second, so that every field was read twice.
bool fieldsReadTwice(const char* received) {
    if (bothCopiesAlike(received)) return true;
    const char* separator = std::strchr(received, kSeparator);
    if (separator == nullptr) return false;
    const std::size_t firstLength = static_cast<std::size_t>(separator - received);
    const char* second = separator + 1;
    const std::size_t secondLength = std::strlen(second);
    if (secondLength < 2 || second[secondLength - 1] != kSeparator) return false;
    const std::size_t copyLength = secondLength - 1;
    constexpr std::size_t kKeywordAndBlank = lengthOf(kReadyKeywordAndBlank);
    if (std::strncmp(second, kReadyKeywordAndBlank, kKeywordAndBlank) != 0) return false;
    if (firstLength > copyLength || firstLength + kKeywordAndBlank < copyLength) return false;
    return std::strncmp(received, second + (copyLength - firstLength), firstLength) == 0;
}

}  // namespace

namespace {

bool carriesAnyWord(const ReadyFields& fields) {
    for (const bool carried : fields.words) {
        if (carried) return true;
    }
    return false;
}

// The copy that begins at `keyword`, up to its '#': whether there is a
// whole one with words to remember, and its length.
bool rememberableCopy(const char* keyword, const ReadyFields& fields, std::size_t& length) {
    const char* end = std::strchr(keyword, kSeparator);
    if (end == nullptr || !carriesAnyWord(fields)) return false;
    length = static_cast<std::size_t>(end - keyword);
    return length < kReadyTextSize;
}

// One vote more for the copy at `keyword`; the copy as remembered, or null
// for one that is not remembered.
const RememberedReady* voteFor(const char* keyword, const ReadyFields& fields) {
    std::size_t length = 0;
    if (!rememberableCopy(keyword, fields, length)) return nullptr;
    for (RememberedReady& remembered : rememberedCopies) {
        if (remembered.votes > 0 && std::strlen(remembered.text) == length &&
            std::strncmp(remembered.text, keyword, length) == 0) {
            ++remembered.votes;
            return &remembered;
        }
    }
    RememberedReady& slot = rememberedCopies[nextCopySlot];
    nextCopySlot = (nextCopySlot + 1) % kRememberedReadyCopies;
    std::snprintf(slot.text, sizeof slot.text, "%.*s", static_cast<int>(length), keyword);
    slot.claim = fields.claim;
    slot.token = fields.token;
    slot.votes = 1;
    return &slot;
}

// Two copies can be damaged alike (the same bit of the same digit, in a
// frame and a repeat): a copy is taken only while no copy with another
// claim or token has as many votes.
bool readTwiceAndUncontested(const RememberedReady& copy) {
    if (copy.votes < 2) return false;
    for (const RememberedReady& other : rememberedCopies) {
        if (other.votes >= copy.votes && (other.claim != copy.claim || other.token != copy.token)) {
            return false;
        }
    }
    return true;
}

// Whether one of the words stands in the text as a word, after a blank,
// even where the fields around it are damaged.
bool showsAWord(const char* received) {
    for (const std::string_view word : kReadyWords) {
        for (const char* at = std::strstr(received, word.data()); at;
             at = std::strstr(at + 1, word.data())) {
            const char after = at[word.size()];
            if (at > received && at[-1] == ' ' &&
                (after == ' ' || after == kSeparator || after == '\0')) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ReadyNews takeReady(const char* received, bool& wantsReply) {
    wantsReply = false;
    bool bare = false;
    bool readable = false;
    bool copiesDisagree = false;
    bool anyNotHeard = false;
    WordsCarried offered{};
    ReadyFields fields{};
    // The copies that read, for a frame that did not come whole.
    constexpr int kMostCopies = 4;
    const char* copyAt[kMostCopies] = {};
    ReadyFields copyFields[kMostCopies];
    int copies = 0;
    wordsSeen = wordsSeen || showsAWord(received);
    for (const char* keyword = std::strstr(received, kReadyKeyword); keyword;
         keyword = std::strstr(keyword + 1, kReadyKeyword)) {
        const char* after = keyword + lengthOf(kReadyKeyword);
        ReadyFields copy{};
        if (parseFields(after, copy)) {
            // Both stations must decide from the same claim and token: when
            // the two copies disagree, a byte was changed on the line and
            // neither can be trusted. The sender's next READY will tell.
            if (readable && (copy.claim != fields.claim || copy.token != fields.token)) {
                copiesDisagree = true;
            }
            // A changed flag costs at most one READY more.
            anyNotHeard = anyNotHeard || !copy.heardUs;
            for (std::size_t i = 0; i < kReadyWordCount; ++i) {
                offered[i] = offered[i] || copy.words[i];
            }
            fields = copy;
            readable = true;
            if (copies < kMostCopies) {
                copyAt[copies] = keyword;
                copyFields[copies] = copy;
                ++copies;
            }
            continue;
        }
        // Only a separator right after the keyword makes a bare READY: the
        // blank of a READY with claims damaged into a zero byte or an end
        // mark leaves "READY" at the end of the text.
        if (*after == kSeparator) bare = true;
    }
    if (!readable && !bare) return ReadyNews::Damaged;
    // A digit lost, doubled or changed in one copy can leave a token that
    // still reads as one, and then the two stations would decide from
    // different tokens: both could receive for good. Claims and tokens are
    // taken only from a READY whose fields came twice, in one frame or, for
    // a station with words, in two; the sender says its READY again until
    // it hears ours, and answers ours while we have not heard it.
    if (readable && (copiesDisagree || !fieldsReadTwice(received))) {
        const RememberedReady* remembered[kMostCopies] = {};
        for (int i = 0; i < copies; ++i) remembered[i] = voteFor(copyAt[i], copyFields[i]);
        int readTwice = -1;
        for (int i = 0; i < copies && readTwice < 0; ++i) {
            if (remembered[i] != nullptr && readTwiceAndUncontested(*remembered[i])) readTwice = i;
        }
        if (readTwice < 0) return ReadyNews::Damaged;
        fields = copyFields[readTwice];
    }
    wantsReply = readable && anyNotHeard;
    // A word damaged on the line can read as another word, or as none; so
    // one copy with a word is its offer, and only a READY that arrived
    // whole says that the other station does not make it. Each word is
    // agreed by itself.
    const bool whole = bothCopiesAlike(received);
    for (std::size_t i = 0; i < kReadyWordCount; ++i) {
        const ReadyWord word = static_cast<ReadyWord>(i);
        if (offered[i]) notePeerOffers(word);
        if (!offered[i] && whole) notePeerRefuses(word);
    }
    const bool first = !turnOrder.heardPeer;
    if (first) {
        turnOrder.heardPeer = true;
        turnOrder.peerIsBare = !readable;
        if (readable) {
            turnOrder.peerClaim = fields.claim;
            turnOrder.peerToken = fields.token;
        }
    }
    return first ? ReadyNews::First : ReadyNews::Again;
}

Order decideOrder() {
    if (turnOrder.peerShooting) return Order::Receive;
    if (!turnOrder.sent || !turnOrder.heardPeer) return Order::Undecided;
    const bool weFinishedFirst = turnOrder.ourClaim == Claim::FinishedFirst;
    if (turnOrder.peerIsBare || turnOrder.peerClaim != turnOrder.ourClaim) {
        return weFinishedFirst ? Order::Shoot : Order::Receive;
    }
    return turnOrder.ourToken > turnOrder.peerToken ? Order::Shoot : Order::Receive;
}

bool readyWordsSeen() {
    return wordsSeen;
}

bool carriesClaims(const char* received) {
    for (const char* keyword = std::strstr(received, kReadyKeywordAndBlank); keyword;
         keyword = std::strstr(keyword + 1, kReadyKeywordAndBlank)) {
        const char* claim = keyword + lengthOf(kReadyKeywordAndBlank);
        if ((claim[0] == '1' || claim[0] == '2') && claim[1] == ' ') return true;
    }
    return false;
}
