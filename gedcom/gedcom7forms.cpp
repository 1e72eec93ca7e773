/*
 * Tests texts against the forms GEDCOM 7.0 sets for its values, and rewrites 5.5.1 ids, tags,
 * formats, paths and places into those forms. The tests rest on regular expressions built at first
 * use and kept in function statics. The rewriting functions first return a text that already fits,
 * so converting twice does no harm to it. Ids are the one case with a way back here: Xref551
 * decodes one and checks the result by running Xref70 on it again.
 */
#include "gedcom7.h"
#include "gedcom7forms.h"

#include <QRegularExpression>

// The forms of GEDCOM 7.0 values: ids, tags, language tags, media types, URIs, file paths and places.
namespace
{

// hasMatch is content with a match anywhere, so a pattern meant to cover the whole text has to
// carry \A and \z itself.
bool matches(const QRegularExpression& re, const QString& s)
{
    return re.match(s).hasMatch();
}

// In the pattern %1 stands for a letter and %2 for a letter or digit. A tag is language, script,
// region, variants, extensions and private use in that order, as in "zh-Hant-TW"; a tag made of a
// private part alone and a list of fixed tags are accepted besides.
const QRegularExpression& language()
{
    static const QString a = QStringLiteral("[A-Za-z]"), n = QStringLiteral("[A-Za-z0-9]");
    static const QString tag =
        QStringLiteral("(?:%1{2,3}(?:-%1{3}(?:-%1{3}){0,2})?|%1{4}|%1{5,8})(?:-%1{4})?(?:-(?:%1{2}|[0-9]{3}))?"
                       "(?:-(?:%2{5,8}|[0-9]%2{3}))*(?:-[0-9A-WY-Za-wy-z](?:-%2{2,8})+)*(?:-[xX](?:-%2{1,8})+)?")
            .arg(a, n);
    static const QRegularExpression re(
        QStringLiteral("\\A(?:%1|[xX](?:-%2{1,8})+|(?i:en-GB-oed|i-ami|i-bnn|i-default|i-enochian|i-hak|"
                       "i-klingon|i-lux|i-mingo|i-navajo|i-pwn|i-tao|i-tay|i-tsu|sgn-BE-FR|sgn-BE-NL|sgn-CH-DE|"
                       "art-lojban|cel-gaulish|no-bok|no-nyn|zh-guoyu|zh-hakka|zh-min|zh-min-nan|zh-xiang))\\z")
            .arg(tag, n));
    return re;
}

// Type and subtype are each a name of at most 127 characters or an x- token. Parameters follow
// after semicolons, with a plain or quoted value, as in "text/plain; charset=utf-8"; an empty
// parameter is allowed.
const QRegularExpression& mediaType()
{
    static const QString rn = QStringLiteral("[A-Za-z0-9][A-Za-z0-9!#$&\\-^_.+]{0,126}");
    static const QString token = QStringLiteral("[!#$%&'*+\\-.^_`|~0-9A-Za-z]+");
    static const QString qs = QStringLiteral("\"(?:[\\t \\x21\\x23-\\x5b\\x5d-\\x7e\\x80-\\xff]|\\\\[\\t \\x21-\\x7e\\x80-\\xff])*\"");
    static const QString mt = QStringLiteral("(?:[xX]-%1|%2)").arg(token, rn);
    static const QRegularExpression re(
        QStringLiteral("\\A%1/%1(?:[ \\t]*;[ \\t]*(?:%2=(?:%2|%3))?)*\\z").arg(mt, token, qs));
    return re;
}


} // namespace

// Compared by range, because QChar::isUpper would let accented capitals through.
bool IsIdChar70(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsUri70(const QString& s)
{
    static const QRegularExpression chars(
        QStringLiteral("\\A(?:[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=]|%[0-9A-Fa-f]{2})*\\z"));
    // A colon ends a scheme only if no /, ? or # comes before it. "a/b:c" is thus a relative
    // reference and passes, while "1a:b" has a scheme that begins with a digit and fails.
    static const QRegularExpression scheme(QStringLiteral("\\A([^/?#]*?):"));
    static const QRegularExpression validScheme(QStringLiteral("\\A[A-Za-z][A-Za-z0-9+.\\-]*\\z"));
    if (s.isEmpty() || !matches(chars, s) || s.count(QLatin1Char('#')) > 1) return false;
    const auto m = scheme.match(s);
    return !m.hasMatch() || matches(validScheme, m.captured(1));
}

bool IsLanguage70(const QString& s)
{
    return matches(language(), s);
}

bool IsMediaType70(const QString& s)
{
    return matches(mediaType(), s);
}

QString FilePath70(QString s)
{
    // Comes first, so that the tests below need to know just one kind of separator.
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("\\A[A-Za-z]:/"));
    static const QRegularExpression scheme(QStringLiteral("\\A([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const auto known = scheme.match(s);
    // Limited to known schemes, since a drive letter such as C: also looks like a scheme.
    const bool url = known.hasMatch() && QStringList{QStringLiteral("ftp"), QStringLiteral("http"),
                                                     QStringLiteral("https"), QStringLiteral("file")}
                                             .contains(known.captured(1).toLower());
    QString prefix;
    if (matches(drive, s))
        prefix = QStringLiteral("file:///");
    else if (s.startsWith(QLatin1Char('/')))
        prefix = QStringLiteral("file://");
    else if (!url && s.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        prefix = QStringLiteral("file:");
    QString out;
    static const QRegularExpression hex(QStringLiteral("\\A%[0-9A-Fa-f]{2}"));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // In a relative path a URL reader would take ? and # for the start of a query or fragment
        // and : for the end of a scheme, so they are encoded there.
        const bool local = !url && prefix.isEmpty();
        // A % followed by two hex digits is taken as encoded already and kept; another becomes
        // %25, so "50%.jpg" gives "50%25.jpg". Characters beyond ASCII stay as they are.
        if (c.unicode() <= 0x20 || QStringLiteral("\"<>\\^`{|}").contains(c) ||
            (c == u'%' && !matches(hex, s.mid(i, 3))) || (local && (c == u'?' || c == u'#')) ||
            (local && c == u':' && !url))
            out += QStringLiteral("%%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return prefix + out;
}

// The known names are compared exactly, capitals included. Another name keeps its ASCII letters
// and digits, so "photo-cd" becomes "application/x-photocd"; if none are left the result is empty.
QString MediaTypeOf70(const QString& form)
{
    for (const auto& [ext, type] : MediaTypes()) {
        if (form == ext) return type;
    }
    if (matches(mediaType(), form)) return form;
    QString token;
    for (const QChar c : form) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80) token += c;
    }
    return token.isEmpty() ? QString() : QStringLiteral("application/x-") + token;
}

QString ExtensionTag70(const QString& tag)
{
    QString out = QStringLiteral("_");
    // An underscore already in front is not doubled. "my-tag" becomes "_MY_TAG".
    for (const QChar c : tag.startsWith(QLatin1Char('_')) ? tag.mid(1) : tag)
        out += IsIdChar70(c.toUpper()) ? c.toUpper() : QChar(u'_');
    // Nothing was left to name the tag, and an underscore alone is no extension tag.
    return out.size() == 1 ? QStringLiteral("_X") : out;
}

bool IsExtensionTag70(const QString& tag)
{
    if (tag.size() < 2 || tag[0] != u'_') return false;
    return std::all_of(tag.begin() + 1, tag.end(), IsIdChar70);
}

const QList<QPair<QString, QString>>& MediaTypes()
{
    static const QList<QPair<QString, QString>> types = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},  {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},   {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},  {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},   {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},  {QStringLiteral("htm"), QStringLiteral("text/html")}};
    return types;
}

QString Xref70(const QString& xref)
{
    if (!xref.isEmpty() && std::all_of(xref.begin(), xref.end(), IsIdChar70)) return xref;
    QString out;
    for (const QChar c : xref) {
        // The underscore is encoded as well once an id has to change, so that each one in the
        // result starts a code: "a_1" becomes "_0061_005F1".
        if (IsIdChar70(c) && c != u'_')
            out += c;
        else
            out += QStringLiteral("_%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString Xref551(const QString& xref)
{
    if (!xref.contains(QLatin1Char('_'))) return xref;
    QString decoded;
    for (qsizetype i = 0; i < xref.size(); ++i) {
        bool hex = false;
        const ushort code = xref.mid(i + 1, 4).toUShort(&hex, 16);
        // Four characters must follow the underscore; a shorter rest could still parse as a hex
        // number.
        if (xref[i] == u'_' && i + 4 < xref.size() && hex) {
            decoded += QChar(code);
            i += 4;
        } else {
            decoded += xref[i];
        }
    }
    // An id may hold such a sequence by chance. "I_0041" decodes to "IA", which Xref70 would have
    // left alone, so the id is kept as it is.
    return decoded != xref && Xref70(decoded) == xref ? decoded : xref;
}

QString Place70(const QString& place)
{
    if (IsPlainPlaceList(QStringView(place))) return place;
    static const QString item = QStringLiteral("(?:[^, ](?:[^,]*[^, ])?)?");
    static const QRegularExpression list(QStringLiteral("\\A%1(?: *, *%1)*\\z").arg(item));
    // Uneven blanks around commas are accepted here, so "Paris,France" keeps its spelling.
    if (matches(list, place)) return place;
    // Empty items are kept, since the position of an item in the list carries meaning: " a,,b"
    // becomes "a, , b".
    QStringList items = place.split(QLatin1Char(','));
    for (QString& i : items)
        i = i.trimmed();
    return items.join(QStringLiteral(", "));
}
