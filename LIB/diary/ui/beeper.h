// The toolkit's beep, counted, so that a test can tell how often the appointment book and the
// attachment dialog beeped.
#ifndef BEEPER_H
#define BEEPER_H

class Beeper
{
public:
    static void beep();
    static int count();
    static void resetCount();
};

#endif
