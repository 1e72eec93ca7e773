#pragma once

#include "relations.h"

#include <QStringList>

// The main window's relation lists, as the slot writers read them.
class ListsFake : public RelationLists
{
public:
    QStringList siblings, children, spouses, dates;
    QStringList siblingEntries() const override { return siblings; }
    QStringList childEntries() const override { return children; }
    QStringList spouseEntries() const override { return spouses; }
    QStringList dateEntries() const override { return dates; }
};
