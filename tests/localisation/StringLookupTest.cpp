#include "localisation/LocalisedStringTables.h"
#include "localisation/StringLookup.h"

#include <gtest/gtest.h>

TEST (StringLookup, placeholder)
{
    EXPECT_EQ (getLocalisedString (L"IDS_OPEN"), L"Open");
}
