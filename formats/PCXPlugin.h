#pragma once
// The image formats of our own, offered to QImageReader and QImageWriter like PNG: PCX.
// The program and quillet-cli call QuilletRegisterImageFormats() once at start, before
// the first picture is read or written; further calls do nothing.

class QByteArray;

void QuilletRegisterImageFormats();

// The description of a format of our own ("PCX V3.0+ image" for "pcx", any letter
// case), or nullptr for every other format.
const char* QuilletImageFormatDescription(const QByteArray& format);
