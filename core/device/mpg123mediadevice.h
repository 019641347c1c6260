#pragma once

#include "mediadevice.h"

// The real media device: MP3 decoding with libmpg123, output through SDL2 audio.
class Mpg123MediaDevice : public MediaDevice {
public:
    Mpg123MediaDevice();
    ~Mpg123MediaDevice() override;

    int SendString(std::string_view command, std::string* reply, int replyLength,
                   QObject* notifyWindow) override;
};
