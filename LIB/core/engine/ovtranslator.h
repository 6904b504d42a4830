// The translator of the programs' translation files: a text that the file lacks under the
// caller's context is looked up under the library's context "CnLib", then without a context.
#ifndef OVTRANSLATOR_H
#define OVTRANSLATOR_H

#include <QTranslator>

class OvTranslator : public QTranslator
{
    Q_OBJECT
public:
    explicit OvTranslator(QObject* parent = nullptr, const char* name = nullptr);
    ~OvTranslator() override;

    // The toolkit's lookup (every tr() passes here), with the fallback over contexts.
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    // The same fallback: the translation, or a null string when no context has one.
    QString find(const char* context, const char* sourceText, const char* comment) const;

    static constexpr const char* libraryContext = "CnLib";
};

#endif
