#pragma once
// Tables of cases: structs with a readable `name`, which names the test
// and is what a failure prints.
#include <ostream>
#include <string>

template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Test names come from the `name` field of each case.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};
