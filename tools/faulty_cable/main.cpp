// faulty-cable: joins two stations through a line that misbehaves on
// purpose. Each byte that crosses it may be dropped, damaged (one bit
// flipped, as noise on a serial line does), sent twice, or held back with
// everything behind it (a stalled line); a single byte can be damaged or
// lost right after a chosen text, to aim one fault at one place; the line
// can also be cut for good after a number of bytes, after a chosen text
// has crossed, or when SIGUSR1 comes. Every fault and every cut is logged,
// one line each, and so may be every text the stations sent, so that a run
// can be told from its log.
//
// The two stations reach the cable either as two TCP clients (one listener
// for each) or through two pseudo-terminal pairs whose slave ends are linked
// at given paths. After a cut the cable takes new stations again: TCP
// listeners stay open, pty pairs are made afresh behind the same links.

#include <utility>

#include "tools/faulty_cable/cable.h"
#include "tools/faulty_cable/options.h"
#include "tools/faulty_cable/signals.h"

int main(int argc, char** argv) {
    faulty_cable::Options options = faulty_cable::parseOptions(argc, argv);
    faulty_cable::installSignals();
    return faulty_cable::runCable(std::move(options));
}
