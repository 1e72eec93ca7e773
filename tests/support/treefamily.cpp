/*
 * Builds eleven records of one family and adds them to the given file, with John Hartley first.
 * The records are tied together by name text alone: Peter lists John as a child, and John names
 * Peter as his father. A changed name must therefore be changed wherever it appears.
 */
#include "treefamily.h"

namespace
{

FieldValue v(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

void addTreeFamily(const FamilyFile& file)
{
    // John's periods run parallel to his spouses: the first pair is Jane's, and the second,
    // without an end, is Kate's. Will Moss is named as a father but has no record, like Old and
    // Lost Hartley. Designated initializers must follow the order of Person's members.
    const std::vector<Person> family{
        {.name = q("John Hartley"),
         .sex = v("Male"),
         .born = v("1850-03-07"),
         .died = v("1920-01-01"),
         .father = v("Peter Hartley"),
         .mother = v("Mary Lowe"),
         .spouses = {q("Jane Ross"), q("Kate Bell")},
         .children = {q("Anne Hartley"), q("Tom Hartley"), q("Lost Hartley")},
         .periods = {{v("1872-05-01"), v("1890-02-02")}, {v("1892-01-01"), std::nullopt}}},
        {.name = q("Peter Hartley"),
         .sex = v("Male"),
         .born = v("1820-01-01"),
         .father = v("Paul Hartley"),
         .mother = v("Anna Field"),
         .children = {q("John Hartley")}},
        {.name = q("Mary Lowe"),
         .sex = v("Female"),
         .died = v("1890-06-30"),
         .father = v("Otto Lowe"),
         .children = {q("John Hartley")}},
        {.name = q("Paul Hartley"), .father = v("Old Hartley"), .children = {q("Peter Hartley")}},
        {.name = q("Anna Field"), .children = {q("Peter Hartley")}},
        {.name = q("Otto Lowe"), .children = {q("Mary Lowe")}},
        {.name = q("Jane Ross"), .sex = v("Female"), .spouses = {q("John Hartley")}},
        {.name = q("Kate Bell"), .spouses = {q("John Hartley")}},
        {.name = q("Anne Hartley"),
         .sex = v("Female"),
         .father = v("John Hartley"),
         .mother = v("Jane Ross"),
         .children = {q("Grace Moss")}},
        {.name = q("Tom Hartley"), .father = v("John Hartley"), .mother = v("Kate Bell")},
        {.name = q("Grace Moss"), .father = v("Will Moss"), .mother = v("Anne Hartley")}};
    for (const Person& person : family)
        file.addPerson(person);
}
