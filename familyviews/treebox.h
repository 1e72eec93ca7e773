#pragma once

#include "familytree.h"

#include <QGraphicsItem>

// One person of the family tree: the name in up to three lines, the years, for a spouse the period, in
// the sex's colours; dashed for a name that no record bears; a mark where the records disagree.
class TreeBox : public QGraphicsItem
{
public:
    enum { Type = UserType + 1 };
    enum class Look { Male, Female, Neutral, Unrecorded };
    // Narrow and tall, since a page in landscape has room for more rows than the tree has.
    static constexpr qreal Width = 120;
    static constexpr qreal Height = 76;

    // generation: 0 the centre's row, negative above it, positive below.
    TreeBox(TreePerson person, int generation, QString period = QString());

    const TreePerson& person() const { return m_person; }
    int generation() const { return m_generation; }
    Look look() const { return m_look; }
    // The name as drawn, its lines put together again: ended in an ellipsis when it does not fit.
    const QString& shownName() const { return m_shownName; }
    const QString& years() const { return m_years; }
    const QString& period() const { return m_period; }
    // The period under a spouse's box: "m. 1872", "m. 1872–1890", "m. until 1890", or the empty text.
    const QString& marriage() const { return m_marriage; }
    bool marked() const { return !m_person.disagreements.isEmpty(); }

    // The centre's box has a stronger outline.
    void setCentre() { m_centre = true; }
    // The box the keyboard is on; shown only in the window, never in pictures or on paper.
    void setCurrent(bool current);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    TreePerson m_person;
    int m_generation;
    QString m_period;
    QString m_marriage;
    Look m_look;
    QString m_shownName;
    QStringList m_nameLines;
    QString m_years;
    QStringList m_detailLines;
    bool m_centre = false;
    bool m_current = false;
};

// "1848–1921", "b. 1848", "d. 1921", or the empty text.
QString LifeYears(const TreePerson& person);
// The years of a period as the record view shows it (two dates, either one blank), marked as a
// marriage; the empty text when neither half is a date.
QString MarriageYears(const QString& period);

class QAction;

// A place where the centre's father, mother or spouse would be and no record names one: a click on
// it runs the command that adds one. Drawn in the window only, never in pictures or on paper.
class EmptyPlace : public QGraphicsItem
{
public:
    enum { Type = UserType + 2 };
    EmptyPlace(QAction* command, QString text);

    QAction* command() const { return m_command; }
    const QString& text() const { return m_text; }

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QAction* m_command;
    QString m_text;
};
