#pragma once
// Reader of the RTF that the switchboard texts and the legend use: groups,
// paragraphs, bold, italic, underline, size, alignment, indents, tab stops,
// \'hh (Windows-1252), \uN, \tab, \line. Unknown destinations are skipped.
#include <QByteArray>

class QTextDocument;

// Replaces the contents of `documento`. Indents and tab stops are set in
// pixels of the device the document will be laid out on (`pixelPerMm`; the
// default suits a 96 dpi screen). Raises EErrore on damaged RTF.
void LeggiRtf(const QByteArray& rtf, QTextDocument& documento, double pixelPerMm = 96.0 / 25.4);
// The same for print, where a damaged text must not stop the run: keeps what
// could be read before the damage and returns false.
bool LeggiRtfQuantoPossibile(const QByteArray& rtf, QTextDocument& documento, double pixelPerMm = 96.0 / 25.4);
