#pragma once
// libzip sources on the platform's file services, so that libzip never opens a host path and
// every archive is read and written on its drive.
#include <zip.h>

#include "platform/text.h"

// A file read through a handle opened while libzip reads it (a file to add, an archive read).
zip_source_t* DosFileSource(const Text& dosPath, zip_error_t* error);
// An archive read as it is and rewritten through a temporary file beside it, renamed into
// place when libzip commits (removed when no member is left).
zip_source_t* DosArchiveSource(const Text& dosPath, zip_error_t* error);
