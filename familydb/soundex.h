#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The Daitch-Mokotoff codes of one word: six digits each, the first the code of the most usual reading;
// a word whose letters can be read two ways (CH, CK, C, J, RS, RZ) has more than one. Case and accents
// do not count; a word without letters has none.
QStringList DaitchMokotoff(QStringView word);

// The sounds-alike key of a whole name: the first code of each of its words, in order, joined by
// blanks. Names whose keys are equal sound alike.
QString SoundsAlikeKey(QStringView name);

// A name's text in the form its words are compared in: case folded, accents dropped.
QString FoldedText(QStringView text);
