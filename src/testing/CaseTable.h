#pragma once

#include <gtest/gtest.h>

#include <string>

/** A fixture run once a row of a table of cases (GetParam() is the row):
    `using RefreshTable = CaseTable<WatchedPanelTest, RefreshCase>;`
*/
template<typename Fixture, typename Case>
class CaseTable : public Fixture
    , public ::testing::WithParamInterface<Case>
{
};

/** Names each test of a table by its row's name, the last argument of
    INSTANTIATE_TEST_SUITE_P.
*/
struct ByRowName
{
    template<typename Info>
    std::string operator() (const Info& info) const
    {
        return info.param.name;
    }
};
