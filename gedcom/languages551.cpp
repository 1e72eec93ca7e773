/*
 * Translates between the language names of GEDCOM 5.5.1 and language tags through two hashes. Both
 * lookups go through table(), which splits the one string of pairs on its first use and keeps the
 * result for the life of the program. Keys are stored in lower case, so the lookups trim and lower
 * their text first.
 */
#include "languages551.h"

#include <QHash>
#include <QStringList>

namespace
{

// Each 5.5.1 name with its tag.
constexpr char Languages[] =
    "Afrikaans af;Albanian sq;Amharic am;Anglo-Saxon ang;Arabic ar;Armenian hy;Assamese as;Belorusian be;"
    "Bengali bn;Braj bra;Bulgarian bg;Burmese my;Cantonese yue;Catalan ca;Catalan_Spn ca-ES;Church-Slavic cu;"
    "Czech cs;Danish da;Dogri dgr;Dutch nl;English en;Esperanto eo;Estonian et;Faroese fo;Finnish fi;French fr;"
    "Georgian ka;German de;Greek el;Gujarati gu;Hawaiian haw;Hebrew he;Hindi hi;Hungarian hu;Icelandic is;"
    "Indonesian id;Italian it;Japanese ja;Kannada kn;Khmer km;Konkani kok;Korean ko;Lahnda lah;Lao lo;"
    "Latvian lv;Lithuanian lt;Macedonian mk;Maithili mai;Malayalam ml;Mandrin cmn;Manipuri mni;Marathi mr;"
    "Mewari mtr;Navaho nv;Nepali ne;Norwegian no;Oriya or;Pahari him;Pali pi;Panjabi pa;Persian fa;Polish pl;"
    "Portuguese pt;Prakrit pra;Pusto ps;Rajasthani raj;Romanian ro;Russian ru;Sanskrit sa;Serb sr;Serbo_Croa sh;"
    "Slovak sk;Slovene sl;Spanish es;Swedish sv;Tagalog tl;Tamil ta;Telugu te;Thai th;Tibetan bo;Turkish tr;"
    "Ukrainian uk;Urdu ur;Vietnamese vi;Wendic wen;Yiddish yi";

// Keyed by lower case: each name and tag with its name, and each name with its tag.
struct Table {
    QHash<QString, QString> names, tags;
};

const Table& table()
{
    static const Table made = [] {
        Table t;
        for (const QString& pair : QString::fromLatin1(Languages).split(QLatin1Char(';'))) {
            // The first space parts name from tag, so a name is written without spaces:
            // "Church-Slavic cu" gives "Church-Slavic" and "cu".
            const QString name = pair.section(QLatin1Char(' '), 0, 0), tag = pair.section(QLatin1Char(' '), 1);
            t.names.insert(name.toLower(), name);
            t.names.insert(tag.toLower(), name);
            t.tags.insert(name.toLower(), tag);
        }
        return t;
    }();
    return made;
}

} // namespace

QString LanguageName551(const QString& language)
{
    // Only a whole tag or name matches: "EN" gives "English", "en-US" an empty string.
    return table().names.value(language.trimmed().toLower());
}

QString LanguageTag70(const QString& name)
{
    return table().tags.value(name.trimmed().toLower());
}
