#pragma once
// The user guide (docs/guida.md with its pictures, built into the program),
// shown beside the main window. One window at a time: F1 again brings it
// to the front.
class QWidget;
class QTextBrowser;

void MostraGuidaUtente(QWidget* padre);
// The guide's window when it is open, else null (tests).
QTextBrowser* GuidaAperta();
