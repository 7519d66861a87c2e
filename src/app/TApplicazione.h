#pragma once
// The application object. An error that an operation started from the event
// loop does not handle ends that operation and reaches the standard error
// box; the program goes on.
#include <QApplication>

class TApplicazione : public QApplication
{
    Q_OBJECT
public:
    TApplicazione(int& argc, char** argv);
    bool notify(QObject* destinatario, QEvent* evento) override;
};
