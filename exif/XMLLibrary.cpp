#include "XMLLibrary.h"

#include "ExifErrors.h"

#include <dlfcn.h>

#include <string>

namespace Vexa::Exif {

namespace {

// The loader's message names the library or the missing function.
[[noreturn]] void Unavailable() {
    throw EVexaExifException(std::string("XMP-Daten können nicht gelesen werden: ") + ::dlerror());
}

template <typename T> void Resolve(void* library, const char* name, T& target) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) Unavailable();
    target = reinterpret_cast<T>(symbol);
}

TXMLLibrary Load() {
    // Never unloaded: the parser keeps global state until the process ends.
    void* library = ::dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) Unavailable();
    TXMLLibrary xml;
    Resolve(library, "xmlInitParser", xml.InitParser);
    Resolve(library, "xmlNewParserCtxt", xml.NewParserCtxt);
    Resolve(library, "xmlFreeParserCtxt", xml.FreeParserCtxt);
    Resolve(library, "xmlCtxtReadMemory", xml.CtxtReadMemory);
    Resolve(library, "xmlStopParser", xml.StopParser);
    Resolve(library, "xmlFreeDoc", xml.FreeDoc);
    Resolve(library, "xmlDocDumpMemoryEnc", xml.DocDumpMemoryEnc);
    Resolve(library, "xmlGetNsProp", xml.GetNsProp);
    Resolve(library, "xmlGetNoNsProp", xml.GetNoNsProp);
    Resolve(library, "xmlHasNsProp", xml.HasNsProp);
    Resolve(library, "xmlNodeGetContent", xml.NodeGetContent);
    Resolve(library, "xmlSetGenericErrorFunc", xml.SetGenericErrorFunc);
    Resolve(library, "__xmlGenericError", xml.GenericError);
    Resolve(library, "__xmlGenericErrorContext", xml.GenericErrorContext);
    Resolve(library, "xmlFree", xml.Free);
    xml.InitParser();
    return xml;
}

} // namespace

const TXMLLibrary& XMLLibrary() {
    static const TXMLLibrary library = Load();
    return library;
}

} // namespace Vexa::Exif
