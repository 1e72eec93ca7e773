#pragma once

#include "family.h"
#include "familyfile.h"

#include <gtest/gtest.h>

// A family file of its own for each test, closed again afterwards.
class FamilyTest : public testing::Test
{
protected:
    void TearDown() override { CloseDB(); }
    void open() { ASSERT_TRUE(OpenDB(file.path())); }
    // Makes the row with this rowid current.
    void goTo(long long rowid) { IndividualSet->SetBookmark(rowid); }
    QString currentName() const
    {
        return IndividualSet->Value(QStringLiteral("Name")).value_or(QStringLiteral("<null>"));
    }
    // The current record's place in rowid order, counted from 0, as the file itself tells it.
    long long positionInFile() const { return file.positionOf(IndividualSet->Bookmark()); }

    FamilyFile file;
};

inline QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
