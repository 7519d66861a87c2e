#pragma once
// The report events of the data module.
#include <QString>

class TReport;
class TTabella;

// Start of every run: "Firma1.jpg" to "Firma4.jpg" of the program folder go
// into ppFirma1 to ppFirma4, read afresh each time; a missing file leaves the
// element empty, a file that is not a picture stops the run.
void ReportDocumentoBeforePrint(TReport& report, const QString& cartellaProgramma);
void ReportDocumentoBeforePrint(TReport& report);

// Rewrites an outline caption: "_" to blanks, drops the group letter of
// "A - ...", capitalises, and names the recipient of the copy.
void ReportDocumentoOutlineNodeCreate(QString& didascalia, TTabella* printAttesta);
