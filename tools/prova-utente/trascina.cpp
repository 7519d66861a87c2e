// A stand-in for a file manager in the user trial: a small window that
// starts a real drag and drop of the file named on its command line when
// the mouse is pressed on it (copy, move or link offered, as file managers
// offer them).
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

class TSorgente : public QLabel
{
public:
    explicit TSorgente(const QString& file) : m_file(file)
    {
        setText(QStringLiteral("  Trascina: %1  ").arg(QFileInfo(file).fileName()));
        setWindowTitle(QStringLiteral("File manager"));
        setFrameStyle(QFrame::Box);
        resize(260, 80);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* dati = new QMimeData;
        dati->setUrls({QUrl::fromLocalFile(m_file)});
        drag->setMimeData(dati);
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    }

private:
    QString m_file;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TSorgente s(QString::fromLocal8Bit(argv[1]));
    s.move(1000, 700);
    s.show();
    return app.exec();
}
