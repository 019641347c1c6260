// Placeholder; the real device replaces it.
#include "mpg123mediadevice.h"

#include "mcierror.h"

Mpg123MediaDevice::Mpg123MediaDevice() = default;
Mpg123MediaDevice::~Mpg123MediaDevice() = default;

int Mpg123MediaDevice::SendString(std::string_view, std::string*, int, QObject*) {
    return mcierror::kUnrecognizedCommand;
}
