// Plays a sound file through the speaker (Qt Multimedia). play() returns once the sound is
// loaded, so the caller may remove the file at once; playback goes on in the background.
//
// Tests install a recorder: play() then hands the file name to it (the file still exists
// while the recorder runs) and plays nothing.
#ifndef SOUNDPLAYER_H
#define SOUNDPLAYER_H

#include <QString>
#include <functional>

class SoundPlayer
{
public:
    // False when the sound could not be loaded (or no recorder took it).
    static bool play(const QString& fileName);

    using Recorder = std::function<void(const QString& fileName)>;
    static void setRecorder(Recorder recorder); // an empty recorder restores real playing

    // How long play() waits for the sound to load.
    static constexpr int loadTimeoutMs = 3000;
};

#endif
