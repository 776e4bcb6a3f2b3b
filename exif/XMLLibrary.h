#pragma once
// The functions of libxml2 that reading a packet calls, from the library loaded when the
// first packet is parsed: libxml2 brings ICU with it, and a process that parses no packet
// (most saves of camera photos, every folder scan) should not pay for mapping them.

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace Vexa::Exif {

struct TXMLLibrary {
    decltype(&::xmlInitParser) InitParser;
    decltype(&::xmlNewParserCtxt) NewParserCtxt;
    decltype(&::xmlFreeParserCtxt) FreeParserCtxt;
    decltype(&::xmlCtxtReadMemory) CtxtReadMemory;
    decltype(&::xmlStopParser) StopParser;
    decltype(&::xmlFreeDoc) FreeDoc;
    decltype(&::xmlDocDumpMemoryEnc) DocDumpMemoryEnc;
    decltype(&::xmlGetNsProp) GetNsProp;
    decltype(&::xmlGetNoNsProp) GetNoNsProp;
    decltype(&::xmlHasNsProp) HasNsProp;
    decltype(&::xmlNodeGetContent) NodeGetContent;
    decltype(&::xmlSetGenericErrorFunc) SetGenericErrorFunc;
    decltype(&::__xmlGenericError) GenericError;
    decltype(&::__xmlGenericErrorContext) GenericErrorContext;
    xmlFreeFunc* Free; // a variable of the library: its memory is freed with what it holds
};

// Loads libxml2 on the first call (safe from any thread); raises EVexaExifException naming
// the library and the loader's reason when it cannot be loaded.
const TXMLLibrary& XMLLibrary();

} // namespace Vexa::Exif
