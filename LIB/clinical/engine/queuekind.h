// The five patient queues, in the order in which the queue choice lists them. A kind's table is
// its word followed by "Q"; no other queue table exists. The table is always taken from the
// position of a choice in this list, never from a shown (translatable) text.
#ifndef QUEUEKIND_H
#define QUEUEKIND_H

#include <QString>

class QueueKind {
public:
    enum Kind { Consult = 0, Hospital = 1, Theatre = 2, Rx = 3, Misc = 4 };
    static constexpr int count = 5;

    static bool isValid(int position) { return position >= 0 && position < count; }
    // "Consult", "Hospital", "Theatre", "Rx", "Misc"; empty outside the list.
    static QString word(int position);
    // "ConsultQ" ...; empty outside the list.
    static QString table(int position);
};

#endif
