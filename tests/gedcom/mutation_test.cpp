/*
 * Feeds the importer randomly damaged copies of sample files and checks that each is either read
 * into well-formed records or refused with a GedcomError. mutate makes the damage,
 * expectFamilyRules checks each record that was read, and the test repeats both 400 times for each
 * sample. One generator with a fixed seed runs through all rounds, so a failing round comes back
 * on every run.
 */
#include "calendar.h"
#include "gedcomerror.h"
#include "gedcomfixture.h"
#include "relations.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

// Damaged copies of real files: each either reads into records that keep the family file's rules, or
// fails with a GedcomError naming a line of the file -- never another failure, a crash or a hang.
QByteArray mutate(QByteArray bytes, std::mt19937& random)
{
    // Picks an index from 0 to n - 1. The lower bound of 1 keeps the remainder from dividing by
    // zero when n is 0.
    auto at = [&](qsizetype n) {
        return static_cast<qsizetype>(random() % static_cast<unsigned>(std::max<qsizetype>(n, 1)));
    };
    const int edits = 1 + static_cast<int>(random() % 4);
    // Stops early when an edit has emptied the file, as cutting at position 0 does, since the
    // edits below index into it.
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qsizetype pos = at(bytes.size());
        switch (random() % 7) {
        case 0: // a flipped byte
            bytes[pos] = static_cast<char>(bytes[pos] ^ (1 << (random() % 8)));
            break;
        case 1: // cut short
            bytes.truncate(pos);
            break;
        case 2: // a run of bytes lost
            bytes.remove(pos, at(200));
            break;
        case 3: { // a line repeated elsewhere
            // Without an earlier line end lastIndexOf gives -1 and the line starts at 0. When pos
            // is itself on a line end, the length comes to 0 and nothing is inserted.
            const qsizetype start = bytes.lastIndexOf('\n', pos) + 1;
            const qsizetype end = bytes.indexOf('\n', pos);
            bytes.insert(at(bytes.size()), bytes.mid(start, end < 0 ? -1 : end - start + 1));
            break;
        }
        case 4: { // a level changed
            const qsizetype line = bytes.indexOf('\n', pos);
            if (line >= 0 && line + 1 < bytes.size())
                bytes[line + 1] = static_cast<char>('0' + random() % 10);
            break;
        }
        case 5: // a pointer bent
            if (const qsizetype a = bytes.indexOf('@', pos); a >= 0 && a + 1 < bytes.size())
                bytes[a + 1] = static_cast<char>('A' + random() % 26);
            break;
        default: { // random bytes
            QByteArray noise(at(16) + 1, Qt::Uninitialized);
            for (char& c : noise)
                c = static_cast<char>(random());
            bytes.insert(pos, noise);
        }
        }
    }
    return bytes;
}

void expectFamilyRules(const IndividualRecord& r)
{
    EXPECT_FALSE(r.name.trimmed().isEmpty());
    // Parents come as a pair: when only one is known, the other reads "Unknown".
    EXPECT_EQ(r.father.has_value(), r.mother.has_value());
    EXPECT_LE(r.spouses.size(), static_cast<size_t>(slotRange(Relation::Spouses).capacity()));
    EXPECT_LE(r.children.size(), slotRange(Relation::Children).capacity());
    EXPECT_LE(r.siblings.size(), slotRange(Relation::Siblings).capacity());
    for (const auto& s : r.spouses)
        EXPECT_FALSE(s.name.trimmed().isEmpty());
    for (const QString& name : r.children + r.siblings)
        EXPECT_FALSE(name.trimmed().isEmpty());
    for (const FieldValue& date : {r.birthDay, r.deathDay})
        EXPECT_TRUE(!date || IsDate(date));
}

class MutationTest : public testing::TestWithParam<const char*>
{
};

TEST_P(MutationTest, DamagedFilesFailCleanly)
{
    const QByteArray original = Sample(QString::fromLatin1(GetParam()));
    std::mt19937 random(12345);
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        const QByteArray damaged = mutate(original, random);
        // An upper bound for any line number. It counts CR and LF apart, so a CRLF file gets about
        // twice its real number of lines, but damage that splits a pair cannot push a correct
        // number past it.
        const int lines = static_cast<int>(damaged.count('\n') + damaged.count('\r')) + 1;
        try {
            // The reference to records keeps the whole temporary result alive until the loop ends.
            for (const IndividualRecord& r : ImportGedcom(damaged).records)
                expectFamilyRules(r);
        } catch (const GedcomError& e) {
            ++failed;
            EXPECT_GE(e.line(), 1);
            EXPECT_LE(e.line(), lines) << e.what();
            EXPECT_FALSE(e.message().isEmpty());
        }
        // The checks above do not stop the test by themselves, so this ends it at the first bad
        // round and names it.
        if (testing::Test::HasFailure()) FAIL() << "round " << round;
    }
    // If no round was refused, the damage was too slight to test the error path.
    EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Gedcom, MutationTest,
                         testing::Values("basic.ged", "bronte.ged", "shakespeare.ged", "bach.ged",
                                         "kennedy.ged"),
                         [](const auto& p) {
                             // Drops the extension, because a dot is not allowed in a test's name.
                             return std::string(p.param).substr(0, std::string(p.param).find('.'));
                         });

} // namespace
