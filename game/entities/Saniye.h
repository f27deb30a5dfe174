// A seconds counter: adds one to the number in its text widget at once and then every second.
#pragma once

#include "engine/core/Component.h"

class Saniye : public engine::Component {
public:
    void Start() override;
    // The timer's step: the text read as a decimal integer, plus one. A text that is no such number (or
    // one that would pass the largest integer) is left as it is, and the timer goes on.
    void SayiArt();
};
