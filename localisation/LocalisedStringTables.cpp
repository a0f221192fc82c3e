// The built-in string tables, the preferred-font lists and the current UI language.
// Everything here lives in one translation unit so that the order of creation is fixed:
// tables, font lists, the filling of both, then the current language.

#include "LocalisedStringTables.h"

namespace
{
struct LiteralPair
{
    const wchar_t* key;
    const wchar_t* text;
};

constexpr size_t numKeys = 41;

const LiteralPair kEnUs[] = {
    { L"IDS_OPEN", L"Open" },
    { L"IDS_OPEN_TITLE", L"Please select the image you want to load..." },
    { L"STR_TAVIK_EFFECTS", L"Effect:" },
    { L"IDS_SAVE_TITLE", L"Please input the image name you want to save..." },
    { L"IDS_IMAGE", L"Image" },
    { L"IDS_VIEW", L"View" },
    { L"IDS_COMPARE", L"Compare" },
    { L"IDS_WATERMARK", L"Watermark" },
    { L"IDS_LOCALENHANCE", L"Local Enhance" },
    { L"IDS_INFORMATION", L"Information" },
    { L"IDS_FEEDBACK", L"Feedback" },
    { L"IDS_FEEDBACK_TITLE", L"Please Send the feedback." },
    { L"IDS_FEEDBACK_SUBTITLE", L"Your feedback will help us improve our software." },
    { L"IDS_EMAIL", L"Email:" },
    { L"IDS_NAME", L"Name:" },
    { L"IDS_FEEDBACK_HINT", L"Please input your feedbacks here." },
    { L"IDS_SENDSCREENSHOT", L"Send Screenshot" },
    { L"IDS_ABOUT", L"About" },
    { L"IDS_SEND", L"Send" },
    { L"IDS_CANCEL", L"Cancel" },
    { L"IDS_OK", L"OK" },
    { L"IDS_ERROR_EMPTYCONTENT", L"Empty Content" },
    { L"IDS_ERROR_INPUTFEEDBACK", L"Please input your feedback." },
    { L"IDS_ERROR_EMPTYNAME", L"Empty Name" },
    { L"IDS_ERROR_INPUTNAME", L"Please input your name." },
    { L"IDS_ERROR_INVALIDEMAIL", L"Invalid Email" },
    { L"IDS_ERROR_CHECKEMAIL", L"Please check your email address." },
    { L"IDS_PROCESSING", L"Processing" },
    { L"IDS_INPUT_NAME", L"Please input the image name you want to save..." },
    { L"IDS_SAVE", L"Save" },
    { L"IDS_ROTATE", L"Rotate" },
    { L"IDS_ADJUST", L"Adjust" },
    { L"IDS_SMOOTH", L"Smooth" },
    { L"IDS_TONE", L"Tone" },
    { L"IDS_LOCATE_FACES", L"Locate Faces" },
    { L"IDS_CLOSE", L"close" },
    { L"IDS_MINIMISE", L"minimise" },
    { L"IDS_MAXIMISE", L"maximise" },
    { L"IDS_INVALID_IMAGE", L"Invalid Image" },
    { L"IDS_INVALID_IMAGE_MESSAGE", L"This is an invalid image." },
    { L"IDS_RESOLUTION_LIMIT_X86", L"Your photo resolution is too big for your system. We recommend to use on 64-bit systems if you want to keep the original quality. We will compress your photo as a new copy to continue the editing. Do you want to compress the photo and proceed now?" },
};

// BEGIN TRANSLATED TABLES
const auto& kDeDe = kEnUs; // de-de: untranslated placeholder

const auto& kPlPl = kEnUs; // pl-pl: untranslated placeholder

const auto& kHuHu = kEnUs; // hu-hu: untranslated placeholder

const auto& kTrTr = kEnUs; // tr-tr: untranslated placeholder

const auto& kCsCz = kEnUs; // cs-cz: untranslated placeholder

const auto& kElGr = kEnUs; // el-gr: untranslated placeholder

const auto& kItIt = kEnUs; // it-it: untranslated placeholder

const auto& kFrFr = kEnUs; // fr-fr: untranslated placeholder

const auto& kRuRu = kEnUs; // ru-ru: untranslated placeholder

const auto& kNlNl = kEnUs; // nl-nl: untranslated placeholder

const auto& kEsEs = kEnUs; // es-es: untranslated placeholder

const auto& kPtPt = kEnUs; // pt-pt: untranslated placeholder

const auto& kSvSe = kEnUs; // sv-se: untranslated placeholder

const auto& kDaDk = kEnUs; // da-dk: untranslated placeholder

const auto& kFiFi = kEnUs; // fi-fi: untranslated placeholder

const auto& kNbNo = kEnUs; // nb-no: untranslated placeholder

const auto& kJaJp = kEnUs; // ja-jp: untranslated placeholder

const auto& kKoKr = kEnUs; // ko-kr: untranslated placeholder

const auto& kThTh = kEnUs; // th-th: untranslated placeholder

const auto& kZhCn = kEnUs; // zh-cn: untranslated placeholder

const auto& kZhTw = kEnUs; // zh-tw: untranslated placeholder

const auto& kPtBr = kEnUs; // pt-br: untranslated placeholder

// END TRANSLATED TABLES

template <size_t N>
void appendAll (LocalisedStringTable& table, const LiteralPair (&pairs)[N])
{
    static_assert (N == numKeys, "every table holds each key exactly once");

    for (const auto& pair : pairs)
        table.push_back ({ std::wstring (pair.key), std::wstring (pair.text) });
}
} // namespace

LocalisedStringTable gStringsEnUs;
LocalisedStringTable gStringsDeDe;
LocalisedStringTable gStringsPlPl;
LocalisedStringTable gStringsHuHu;
LocalisedStringTable gStringsTrTr;
LocalisedStringTable gStringsCsCz;
LocalisedStringTable gStringsElGr;
LocalisedStringTable gStringsItIt;
LocalisedStringTable gStringsFrFr;
LocalisedStringTable gStringsRuRu;
LocalisedStringTable gStringsNlNl;
LocalisedStringTable gStringsEsEs;
LocalisedStringTable gStringsPtPt;
LocalisedStringTable gStringsSvSe;
LocalisedStringTable gStringsDaDk;
LocalisedStringTable gStringsFiFi;
LocalisedStringTable gStringsNbNo;
LocalisedStringTable gStringsJaJp;
LocalisedStringTable gStringsKoKr;
LocalisedStringTable gStringsThTh;
LocalisedStringTable gStringsZhCn;
LocalisedStringTable gStringsZhTw;
LocalisedStringTable gStringsPtBr;

std::vector<std::wstring> gPreferredFontsZhCn;
std::vector<std::wstring> gPreferredFontsZhTw;
std::vector<std::wstring> gPreferredFontsJaJp;
std::vector<std::wstring> gPreferredFontsKoKr;
std::vector<std::wstring> gPreferredFontsThTh;

void initLocalisationTables()
{
    appendAll (gStringsEnUs, kEnUs);
    appendAll (gStringsDeDe, kDeDe);
    appendAll (gStringsPlPl, kPlPl);
    appendAll (gStringsHuHu, kHuHu);
    appendAll (gStringsTrTr, kTrTr);
    appendAll (gStringsCsCz, kCsCz);
    appendAll (gStringsElGr, kElGr);
    appendAll (gStringsItIt, kItIt);
    appendAll (gStringsFrFr, kFrFr);
    appendAll (gStringsRuRu, kRuRu);
    appendAll (gStringsNlNl, kNlNl);
    appendAll (gStringsEsEs, kEsEs);
    appendAll (gStringsPtPt, kPtPt);
    appendAll (gStringsSvSe, kSvSe);
    appendAll (gStringsDaDk, kDaDk);
    appendAll (gStringsFiFi, kFiFi);
    appendAll (gStringsNbNo, kNbNo);
    appendAll (gStringsJaJp, kJaJp);
    appendAll (gStringsKoKr, kKoKr);
    appendAll (gStringsThTh, kThTh);
    appendAll (gStringsZhCn, kZhCn);
    appendAll (gStringsZhTw, kZhTw);
    appendAll (gStringsPtBr, kPtBr);

    for (const auto* name : { L"SimSun", L"NSimSun", L"Microsoft YaHei", L"Microsoft YaHei UI", L"KaiTi_GB2312" })
        gPreferredFontsZhCn.emplace_back (name);

    for (const auto* name : { L"Microsoft JhengHei", L"Microsoft JhengHei UI", L"MingLiU-ExtB", L"PMingLiU-ExtB", L"MingLiU_HKSCS-ExtB" })
        gPreferredFontsZhTw.emplace_back (name);

    for (const auto* name : { L"MS Gothic", L"MS UI Gothic", L"MS PGothic", L"Yu Gothic" })
        gPreferredFontsJaJp.emplace_back (name);

    gPreferredFontsKoKr.emplace_back (L"Malgun Gothic");
    // Thai has no preferred family: the first installed family with a Thai name wins.
}

namespace
{
// Runs between the font lists and gCurrentLanguage, which are defined around it.
const bool tablesFilled = (initLocalisationTables(), true);
} // namespace

std::wstring gCurrentLanguage = L"en-US";
