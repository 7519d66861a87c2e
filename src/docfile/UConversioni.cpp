/*
 * Turns the text of dataset blocks into typed values, and puts values of mixed types into table
 * fields. The readers of booleans, integers, dates and times give an invalid QVariant for empty
 * text and raise EErrore for text they can't read. Assegna goes by the type of the target field: a
 * value that already fits is taken as it is, the rest goes through TestoDi or InteroDi to the
 * matching reader, so reading and assigning follow the same rules.
 */
#include "docfile/UConversioni.h"

#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <QRegularExpression>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace Conversioni {

QVariant Booleano(const QString& testo)
{
    // The empty case has to come first: an empty string is a leading part of "False" and would be
    // read as false instead of null. Blanks are not trimmed here, so " true" raises the error.
    if (testo.isEmpty())
        return {};
    if (u"False"_s.startsWith(testo, Qt::CaseInsensitive))
        return false;
    if (u"True"_s.startsWith(testo, Qt::CaseInsensitive))
        return true;
    throw EErrore(u"'%1' is not a valid boolean value"_s.arg(testo));
}

QVariant Intero(const QString& testo, qint64 minimo, qint64 massimo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    // Digits beyond 64 bits fail here and get the "not a valid integer" message; the range message
    // is for numbers that parse but lie outside minimo..massimo.
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        throw EErrore(u"'%1' is not a valid integer value"_s.arg(testo));
    if (v < minimo || v > massimo)
        throw EErrore(u"%1 is not a valid value for field. The allowed range is %2 to %3"_s.arg(v).arg(minimo).arg(
            massimo));
    return v;
}

namespace {

// Years of one or two digits fall in the century window of the Windows
// date conversion: within 50 years of the current year.
int AnnoCompleto(int anno, int cifre)
{
    // The digits written count, not the value: "0025" stays the year 25, "25" goes through the
    // window.
    if (cifre > 2)
        return anno;
    const int corrente = QDate::currentDate().year();
    // With 2025 as the current year, 75 gives 2075 and stays, while 76 gives 2076 and becomes
    // 1976. In 2060, 10 gives 2010, exactly 50 years back, and becomes 2110.
    int a = corrente / 100 * 100 + anno;
    if (a > corrente + 50)
        a -= 100;
    else if (a <= corrente - 50)
        a += 100;
    return a;
}

// `primo` is the group of the hours; minutes, seconds and fraction must be the three groups after
// it, an order both patterns below keep. An absent time is midnight, one out of range such as
// 25:00 gives nullopt.
std::optional<QTime> LeggiOra(const QRegularExpressionMatch& m, int primo)
{
    if (!m.hasCaptured(primo))
        return QTime(0, 0);
    // The fraction is padded on the right, as decimals are: "5" is 500 ms, "05" is 50 ms.
    const int ms = m.hasCaptured(primo + 3) ? m.captured(primo + 3).left(3).leftJustified(3, u'0').toInt() : 0;
    const QTime t(m.captured(primo).toInt(), m.captured(primo + 1).toInt(),
                  m.hasCaptured(primo + 2) ? m.captured(primo + 2).toInt() : 0, ms);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

QVariant DataOra(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression re(
        uR"(^(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[:.](\d{1,3}))?)?)?$)"_s);
    const auto m = re.match(t);
    if (m.hasMatch()) {
        // The pattern checks the number of digits, not the calendar: 2023-02-30 matches and is
        // refused by isValid below.
        const QDate d(AnnoCompleto(m.captured(1).toInt(), int(m.captured(1).size())), m.captured(2).toInt(),
                      m.captured(3).toInt());
        const auto ora = LeggiOra(m, 4);
        if (d.isValid() && ora)
            return QDateTime(d, *ora);
    }
    throw EErrore(u"'%1' is not a valid date and time"_s.arg(testo));
}

QVariant Ora(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression re(uR"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[:.](\d{1,3}))?)?$)"_s);
    const auto m = re.match(t);
    if (m.hasMatch()) {
        if (const auto ora = LeggiOra(m, 1))
            return *ora;
    }
    throw EErrore(u"'%1' is not a valid time"_s.arg(testo));
}

namespace {

QString TestoDi(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QByteArray: return TestoDaAnsi(v.toByteArray());
    case QMetaType::Bool: return v.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QDate: return v.toDate().toString(u"dd/MM/yyyy"_s);
    case QMetaType::QDateTime: return v.toDateTime().toString(u"dd/MM/yyyy hh:mm:ss"_s);
    case QMetaType::QTime: return v.toTime().toString(u"hh:mm:ss"_s);
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

qint64 InteroDi(const QVariant& v, qint64 minimo, qint64 massimo)
{
    QVariant n;
    switch (v.typeId()) {
    case QMetaType::Bool: n = qint64(v.toBool() ? 1 : 0); break;
    // Halves round away from zero: 2.5 becomes 3, -2.5 becomes -3.
    case QMetaType::Double: n = qint64(qRound64(v.toDouble())); break;
    case QMetaType::LongLong:
    case QMetaType::Int: n = v.toLongLong(); break;
    default: return Intero(TestoDi(v), minimo, massimo).toLongLong();
    }
    // Back through text, so that the range check and its message stay in Intero alone.
    return Intero(QString::number(n.toLongLong()), minimo, massimo).toLongLong();
}

} // namespace

void Assegna(TCampo campo, const QVariant& valore)
{
    if (!valore.isValid() || valore.isNull()) {
        campo.Clear();
        return;
    }
    const int tipo = valore.typeId();
    switch (campo.Tipo()) {
    case TTipoCampo::String:
    case TTipoCampo::Memo:
        campo.SetAsAnsi(tipo == QMetaType::QByteArray ? valore.toByteArray() : AnsiDaTesto(TestoDi(valore)));
        return;
    case TTipoCampo::Blob:
        campo.SetAsBytes(tipo == QMetaType::QByteArray ? valore.toByteArray() : AnsiDaTesto(TestoDi(valore)));
        return;
    case TTipoCampo::Boolean: {
        QVariant b = valore;
        if (tipo == QMetaType::LongLong || tipo == QMetaType::Int || tipo == QMetaType::Double)
            b = valore.toDouble() != 0;
        else if (tipo != QMetaType::Bool)
            b = Booleano(TestoDi(valore));
        // Empty text comes out of Booleano invalid and must leave the field null, not false.
        if (b.isValid())
            campo.SetAsBoolean(b.toBool());
        else
            campo.Clear();
        return;
    }
    case TTipoCampo::Integer:
    case TTipoCampo::AutoInc:
        // Blank text is caught before InteroDi, where the invalid QVariant from Intero would turn
        // into 0. The limits passed below keep the cast to int exact: 3000000000 raises an error
        // instead of wrapping.
        if (tipo == QMetaType::QByteArray && TestoDi(valore).trimmed().isEmpty())
            campo.Clear();
        else
            campo.SetAsInteger(int(InteroDi(valore, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
        return;
    case TTipoCampo::LargeInt:
        if (tipo == QMetaType::QByteArray && TestoDi(valore).trimmed().isEmpty())
            campo.Clear();
        else
            campo.SetAsLargeInt(
                InteroDi(valore, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
        return;
    case TTipoCampo::Date: {
        QVariant d = valore;
        // Date values must not pass through TestoDi: it writes the day first, and DataOra reads
        // the year first. The time of day is dropped when the field is set.
        if (tipo != QMetaType::QDate && tipo != QMetaType::QDateTime)
            d = DataOra(TestoDi(valore));
        if (!d.isValid())
            campo.Clear();
        else
            campo.SetAsDate(d.typeId() == QMetaType::QDate ? d.toDate() : d.toDateTime().date());
        return;
    }
    }
}

} // namespace Conversioni
