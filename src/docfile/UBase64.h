#pragma once
// Base64 as the dataset blocks use it: RFC 2045 lines of 76 characters joined
// by CR LF on writing; on reading every character outside the alphabet is
// skipped, as the Windows program does.
#include <QByteArray>
#include <cstddef>

// Appends the encoding of `dati` to `out`, without a line break after the last line.
void AccodaBase64InRighe(const QByteArray& dati, QByteArray& out);
// Decodes `n` characters at `testo`, ignoring line breaks, blanks, "=" and
// anything else outside A-Z a-z 0-9 + /; incomplete trailing bits are dropped.
// `conNul`, when given, is set if the text holds a NUL byte.
QByteArray DecodificaBase64Tollerante(const char* testo, std::size_t n, bool* conNul = nullptr);
