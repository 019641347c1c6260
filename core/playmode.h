#pragma once

// What follows the end of a track; stored as a plain int so that unknown values survive.
enum PlayMode : int {
    PlayOnce = 0,
    RepeatOne = 1,
    InOrder = 2,
    Random = 3,
};
