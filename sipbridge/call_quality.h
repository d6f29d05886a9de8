#pragma once

// What the engine measured of a call's audio, and the mark the call panel
// shows for it: one to five bars, from a rating in the way of the E-model
// (ITU-T G.107) reduced to the three figures a softphone has at hand.
struct CallQuality
{
    float lossPercent = 0; // packets lost, the worse of both directions
    float jitterMs = 0;    // interarrival jitter, the worse of both directions
    float roundTripMs = 0; // from the RTCP reports; 0 before the first one

    // The transmission rating R: about 93 on a perfect line, below 50 where
    // nearly every user is dissatisfied.
    double rating() const;
    // 5 (very good) down to 1 (very poor).
    int bars() const;
};
