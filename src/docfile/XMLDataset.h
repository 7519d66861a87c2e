#pragma once
// Writer of the dataset XML block: the text form of one table, its field
// definitions and all its records, exact to the byte of the Windows program.
#include <QString>

class QIODevice;
class TTabella;

class TXMLDataset
{
public:
    TTabella* DataSet = nullptr;
    // When not blank, encloses the text in an element of that name and is
    // written as "destination".
    QString TableName;
    bool WantXMLHeader = true;
    // The block is Windows-1252 text; the document file stores it as UTF-8.
    // When set, text is written already converted, which gives the same bytes
    // as converting the whole block afterwards without a second copy.
    bool Utf8 = false;

    // Writes the text for the table's current content at the stream's
    // position. Raises "Dataset not assigned" without table or stream, and
    // the device's message when it cannot be written.
    void SaveToStream(QIODevice* stream);
};
