#pragma once
// QSaveFile::commit() can report success when the last buffered bytes could
// not be written (a full disk, a size limit): flushing first and checking
// the result keeps a failed save from replacing the old file with a cut one.
#include <QSaveFile>

inline bool ConfermaSalvataggio(QSaveFile& f)
{
    if (!f.flush()) {
        f.cancelWriting();
        f.commit(); // discards the temporary file
        return false;
    }
    return f.commit();
}
