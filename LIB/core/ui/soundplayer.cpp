/*
 * Loads a sound inside a nested event loop, then leaves the effect to play and delete itself. A
 * recorder, when set, takes the file name instead and no effect is made.
 */
#include "soundplayer.h"

#include <QDebug>
#include <QEventLoop>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {
SoundPlayer::Recorder& recorder()
{
    static SoundPlayer::Recorder r;
    return r;
}
}

void SoundPlayer::setRecorder(Recorder r)
{
    recorder() = std::move(r);
}

bool SoundPlayer::play(const QString& fileName)
{
    if (recorder()) {
        recorder()(fileName);
        return true;
    }

    auto* effect = new QSoundEffect;
    effect->setSource(QUrl::fromLocalFile(fileName));

    // Wait until the whole sound is in memory (or failed), with a time limit.
    if (effect->status() == QSoundEffect::Loading || effect->status() == QSoundEffect::Null) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The loop is the context object, so this connection ends with it and a later status
        // change cannot reach a dead loop.
        QObject::connect(effect, &QSoundEffect::statusChanged, &loop, [&loop, effect] {
            if (effect->status() != QSoundEffect::Loading)
                loop.quit();
        });
        // When the limit fires the status is not Ready, so the check below deletes the effect and
        // gives false.
        limit.start(loadTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (effect->status() != QSoundEffect::Ready) {
        qDebug("Sound %s could not be played", qPrintable(fileName));
        delete effect;
        return false;
    }

    // deleteLater() is needed because the effect is still emitting this signal.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    // A sound that never starts or ends must not stay behind for ever.
    QTimer::singleShot(60000, effect, &QObject::deleteLater);
    effect->play();
    return true;
}
