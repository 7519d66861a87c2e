#pragma once
// Features whose libraries are large and seldom needed (joining PDF files
// with QPDF, the PDF preview with QtPdf, the digital signature with OpenSSL
// and libp11) live in modules, "libattesta-NOME.so", loaded the first time
// the feature is used: the program starts without them. A module lies
// beside the executable (the program folder once installed); the variable
// ATTESTA_MODULI names another folder (tests).
#include <QString>

// The address of `funzione` in module `nome` ("qpdf" for libattesta-qpdf.so),
// loaded on the first call and kept for the life of the process. Raises
// EErrore, naming the file and the reason, when it cannot be had.
void* FunzioneModulo(const QString& nome, const char* funzione);

// The file of module `nome` that FunzioneModulo loads.
QString FileModulo(const QString& nome);
