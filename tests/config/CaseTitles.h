// Names parameterised tests after the title field of their case table, and
// prints a case as its title.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace Vyn
{

// A test name from a case title: every character but letters and digits becomes "_".
struct CaseTitleName
{
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        std::string name = info.param.title;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

} // namespace Vyn
