// Names the tests of a table of cases after each case's `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace transakcje_test {

struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace transakcje_test
