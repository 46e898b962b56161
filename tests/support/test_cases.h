#pragma once
// Tables of cases: structs with a readable `name`, which names the test
// and is what a failure prints.
#include <ostream>
#include <string>

template <typename Case>
concept NamedCase = requires(const Case& c) {
    c.name;
};

// GoogleTest finds a printer only by argument-dependent lookup, and cases
// live in global and in unnamed namespaces alike: one printer for each.
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

namespace {
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace

// Test names come from the `name` field of each case.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};
