#pragma once
// The copy of an open document that autosave writes: taken in an instant on
// the user-interface thread, written afterwards on another thread, so that
// writing never holds up typing.
#include <QByteArray>
#include <memory>

class TDocumento;

// A document of its own with what `origine` holds at this moment: every row
// of the eight tables and the records being typed (edit or insert state) as
// they stand, without posting them, moving a cursor or running a record rule
// of `origine`. Big values (linked files, logo) are shared with the original,
// not copied. The copy runs no record rules, never writes the installer
// defaults and may be saved on another thread; it is destroyed on the thread
// that made it.
std::unique_ptr<TDocumento> CopiaDocumento(TDocumento& origine);

// A digest of the values of the eight tables, to tell whether a document has
// changed since its last copy was written. Reads only `documento`.
QByteArray ImprontaDocumento(TDocumento& documento);
