// The built-in sample sheets: pages people scan, drawn with GDI text at 200 dpi. They are what a
// newcomer sees first, so they carry real text, colour and the flaws a scanner meets (a receipt
// much narrower than the feeder, punched holes that show the dark roller).

#include <cstring>
#include <string>

#include "SharedDevice.h"
#include "common/UniqueHandle.h"

namespace sim {

namespace {

// Page sizes, positions and font heights all scale with this, and Finish records it in the
// picture. Thicknesses given in plain pixels, such as Frame's 2 or the barcode's bars, do not
// follow a change.
constexpr int kDpi = 200;

// Rounds to the nearest pixel, as the cast cuts off after the half is added: 8.27 inches gives
// 1654.5 and so 1654. This works for lengths of zero and up.
int Px(double inches) { return static_cast<int>(inches * kDpi + 0.5); }

/// A white page to draw on, handed over as a face picture when done.
class Canvas {
public:
    // Makes a 24-bit bitmap whose pixels GDI draws into and Finish reads directly. If the DC or
    // the bitmap cannot be made, nothing is selected and the page is not painted white.
    Canvas(double widthInches, double heightInches)
        : m_width(Px(widthInches)), m_height(Px(heightInches)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height;  // top line first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc.Reset(::CreateCompatibleDC(nullptr));
        // Sets m_bits to pixel memory that belongs to the bitmap, so the pointer is good for as
        // long as m_bitmap holds it.
        m_bitmap.Reset(::CreateDIBSection(m_dc.Get(), &info, DIB_RGB_COLORS, &m_bits, nullptr, 0));
        if (m_dc && m_bitmap) {
            m_old = ::SelectObject(m_dc.Get(), m_bitmap.Get());
            Fill(0, 0, m_width, m_height, RGB(255, 255, 255));
            ::SetBkMode(m_dc.Get(), TRANSPARENT);
        }
    }
    // Runs before the members are destroyed, so the DC has its first bitmap and font back by the
    // time ours are deleted. GDI does not delete a bitmap that is still selected into a DC.
    ~Canvas() {
        if (m_old) ::SelectObject(m_dc.Get(), m_old);
        if (m_font) ::SelectObject(m_dc.Get(), m_oldFont);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ok() const { return m_bits != nullptr; }

    // FillRect leaves out the right and bottom edges of its rectangle, so exactly w by h pixels
    // are painted and neighbouring fills neither overlap nor leave a gap.
    void Fill(int x, int y, int w, int h, COLORREF colour) {
        const RECT r{x, y, x + w, y + h};
        qx::UniqueGdiObject brush(::CreateSolidBrush(colour));
        ::FillRect(m_dc.Get(), &r, static_cast<HBRUSH>(brush.Get()));
    }
    // The four bars lie inside the w by h rectangle. A background of the same size must therefore
    // be filled before the frame is drawn, or it would cover the frame.
    void Frame(int x, int y, int w, int h, COLORREF colour, int thickness = 2) {
        Fill(x, y, w, thickness, colour);
        Fill(x, y + h - thickness, w, thickness, colour);
        Fill(x, y, thickness, h, colour);
        Fill(x + w - thickness, y, thickness, h, colour);
    }
    void Disc(int cx, int cy, int radius, COLORREF colour) {
        qx::UniqueGdiObject brush(::CreateSolidBrush(colour));
        // Ellipse draws its outline with the selected pen. A pen of the fill colour keeps the DC's
        // default black outline off the disc.
        qx::UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, colour));
        // The old brush and pen are selected again before the scope ends, because the new ones are
        // deleted there and must no longer be in use by the DC.
        const HGDIOBJ oldBrush = ::SelectObject(m_dc.Get(), brush.Get());
        const HGDIOBJ oldPen = ::SelectObject(m_dc.Get(), pen.Get());
        ::Ellipse(m_dc.Get(), cx - radius, cy - radius, cx + radius, cy + radius);
        ::SelectObject(m_dc.Get(), oldPen);
        ::SelectObject(m_dc.Get(), oldBrush);
    }
    // Selects the font that Text, TextRight and Paragraph use until the next call. The height is
    // negative to ask for the character height without internal leading: 11 points gives 11 * 200
    // / 72 = 30.55, so -30.
    void Font(double points, bool bold = false, bool serif = false, bool italic = false) {
        // Takes the previous font out of the DC before Reset deletes it. The select below then
        // hands back the DC's own font again, not one that has been deleted.
        if (m_font) ::SelectObject(m_dc.Get(), m_oldFont);
        m_font.Reset(::CreateFontW(
            -static_cast<int>(points * kDpi / 72.0), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic,
            FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
            ANTIALIASED_QUALITY, DEFAULT_PITCH, serif ? L"Times New Roman" : L"Arial"));
        m_oldFont = ::SelectObject(m_dc.Get(), m_font.Get());
    }
    void Text(int x, int y, const wchar_t* text, COLORREF colour = RGB(20, 20, 20)) {
        ::SetTextColor(m_dc.Get(), colour);
        ::TextOutW(m_dc.Get(), x, y, text, static_cast<int>(std::wcslen(text)));
    }
    // Measures the text in the font selected now and starts it that much left of `right`, so Font
    // has to be called first.
    void TextRight(int right, int y, const wchar_t* text, COLORREF colour = RGB(20, 20, 20)) {
        SIZE size{};
        ::GetTextExtentPoint32W(m_dc.Get(), text, static_cast<int>(std::wcslen(text)), &size);
        Text(right - size.cx, y, text, colour);
    }
    /// Writes a paragraph wrapped to `width`; answers the y below it.
    int Paragraph(int x, int y, int width, const wchar_t* text, COLORREF colour = RGB(25, 25, 25)) {
        // The 10000 pixels are just room to grow, more than any page here is high. The right edge
        // decides where lines break, and DrawTextW answers the height it really used.
        RECT r{x, y, x + width, y + 10000};
        ::SetTextColor(m_dc.Get(), colour);
        const int height =
            ::DrawTextW(m_dc.Get(), text, -1, &r, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
        return y + height;
    }

    // Copies the page into a picture of its own, which therefore outlives the canvas. GDI may hold
    // drawing calls back in a batch, so they are flushed before the bitmap's memory is read.
    // Answers null when there is no bitmap.
    std::shared_ptr<const simcore::FaceImage> Finish() {
        if (!Ok()) return nullptr;
        ::GdiFlush();
        auto image = std::make_shared<simcore::FaceImage>();
        image->width = m_width;
        image->height = m_height;
        image->dpi = kDpi;
        image->rgb.resize(static_cast<std::size_t>(m_width) * m_height * 3);
        // Bitmap rows are padded to a multiple of 4 bytes, while the picture's rows are packed.
        // The receipt is 630 pixels wide: 1890 bytes of colour, but 1892 from one bitmap row to
        // the next. Using one step for both would slant the picture.
        const int stride = (m_width * 3 + 3) & ~3;
        const auto* bits = static_cast<const std::uint8_t*>(m_bits);
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* from = bits + static_cast<std::size_t>(y) * stride;
            std::uint8_t* to = image->rgb.data() + static_cast<std::size_t>(y) * m_width * 3;
            for (int x = 0; x < m_width; ++x) {  // BGR to RGB
                to[3 * x] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x];
            }
        }
        return image;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width, m_height;
    qx::UniqueDc m_dc;
    qx::UniqueGdiObject m_bitmap;
    qx::UniqueGdiObject m_font;
    // What the DC held before our bitmap was selected; null means that nothing was selected and
    // nothing has to be put back.
    HGDIOBJ m_old = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    void* m_bits = nullptr;
};

constexpr COLORREF kInk = RGB(20, 20, 20);
constexpr COLORREF kNavy = RGB(20, 45, 110);
constexpr COLORREF kPenBlue = RGB(25, 55, 170);
constexpr COLORREF kFormRed = RGB(190, 30, 45);

// Writes the letter downwards from `top`, with y as the running position that each block moves on.
// Answers the y below the signature block.
int DrawLetterBody(Canvas& c, int top) {
    // Taking two inches off the page width leaves the same one-inch margin on the right: 1700 -
    // 400 = 1300 pixels of text.
    const int left = Px(1.0), width = c.Width() - Px(2.0);
    c.Font(11, false, true);
    c.Text(left, top, L"14 March 2026");
    int y = top + Px(0.5);
    for (const wchar_t* line :
         {L"Ms Hanna Lindqvist", L"Office Manager", L"Brightwater Logistics Ltd",
          L"22 Harbour Road", L"Southport PR8 1QX"}) {
        c.Text(left, y, line);
        y += Px(0.2);
    }
    y += Px(0.3);
    c.Font(11, true, true);
    c.Text(left, y, L"Re: Service agreement for your document scanners");
    y += Px(0.35);
    c.Font(11, false, true);
    c.Text(left, y, L"Dear Ms Lindqvist,");
    y += Px(0.35);
    const wchar_t* paragraphs[] = {
        L"Thank you for your call last Tuesday. As agreed, I am writing to confirm the terms under "
        L"which we will look after the six sheet-fed scanners in your accounts department from the "
        L"first of April.",
        L"Our technician will visit once every quarter to clean the paper path, replace the "
        L"rollers "
        L"when the page counter passes one hundred thousand sheets, and calibrate each unit "
        L"against "
        L"its reference strip. Between visits, a fault reported before noon will be seen to on the "
        L"next working day.",
        L"The yearly fee of 1,480.00 covers labour, travel and the standard wear parts. Separation "
        L"pads and rollers damaged by staples or paper clips are charged at list price. Please "
        L"find "
        L"enclosed two copies of the agreement; kindly sign one and return it in the envelope "
        L"provided.",
        L"Should you have any questions, do not hesitate to contact me on 01704 555 218.",
    };
    // Paragraph answers the y below its last wrapped line, so the next one starts 30 pixels
    // further down however many lines the text took.
    for (const wchar_t* text : paragraphs) y = c.Paragraph(left, y, width, text, kInk) + Px(0.15);
    y += Px(0.2);
    c.Text(left, y, L"Yours sincerely,");
    c.Font(20, false, true, true);
    c.Text(left, y + Px(0.3), L"Peter Ashworth", kPenBlue);
    c.Font(11, false, true);
    c.Text(left, y + Px(0.75), L"Peter Ashworth, Service Manager");
    return y + Px(1.0);
}

void DrawLetterhead(Canvas& c) {
    c.Font(22, true);
    c.Text(Px(1.0), Px(0.6), L"NORTHFIELD OFFICE SYSTEMS", kNavy);
    c.Font(9);
    // The space after each \x2022 is needed: a hex escape takes in all hex digits that follow, so
    // a letter from A to F directly behind it would become part of the character.
    c.Text(Px(1.0), Px(1.0),
           L"Unit 4, Mill Lane Business Park  \x2022  Preston PR1 4TT  \x2022  01772 555 100",
           RGB(70, 70, 70));
    c.Fill(Px(1.0), Px(1.25), c.Width() - Px(2.0), Px(0.02), kNavy);
}

// The letterhead's rule ends at 254 pixels and the body starts at 340. The footer is placed from
// the bottom edge, at 2200 - 120 = 2080, and does not move with the length of the body.
std::shared_ptr<const simcore::FaceImage> Letter() {
    Canvas c(8.5, 11.0);
    DrawLetterhead(c);
    DrawLetterBody(c, Px(1.7));
    c.Font(8);
    c.Text(Px(1.0), c.Height() - Px(0.6),
           L"Registered in England No. 04417721  \x2022  VAT GB 771 2093 44", RGB(90, 90, 90));
    return c.Finish();
}

// Leaves the 12 point bold font selected, so a caller has to choose its own font before it writes
// anything else.
void DrawFormHeading(Canvas& c, int left, int y, const wchar_t* text) {
    c.Font(12, true);
    c.Text(left, y, text, kFormRed);
}

// The red band starts at the page's corner and runs its full width, without a margin. It is 220
// pixels high; the fields start at 300.
void DrawFormBanner(Canvas& c, int left) {
    c.Fill(0, 0, c.Width(), Px(1.1), kFormRed);
    c.Font(20, true);
    c.Text(left, Px(0.3), L"APPLICATION FOR A PARKING PERMIT", RGB(255, 255, 255));
    c.Font(9);
    c.Text(left, Px(0.75),
           L"Please complete in block capitals and return to the Town Hall, Room 12",
           RGB(255, 235, 235));
}

/// The applicant's and the vehicle's boxes, filled in by hand; answers the y below them.
int DrawFormFields(Canvas& c, int left, int width, int y) {
    struct Field {
        const wchar_t* label;
        const wchar_t* value;
    };
    const Field applicant[] = {{L"Surname", L"OKONKWO"},
                               {L"First names", L"ADAEZE GRACE"},
                               {L"Address", L"17 LINDEN CRESCENT"},
                               {L"Postcode", L"HX3 9PL"},
                               {L"Telephone", L"07700 900 415"}};
    const Field vehicle[] = {{L"Vehicle registration", L"LK19 RZT"},
                             {L"Make and model", L"SKODA FABIA"},
                             {L"Colour", L"SILVER"}};
    // Takes y by reference and moves it on by 110 pixels for a box 90 high, which leaves a gap of
    // 20. Each call therefore draws below the one before.
    auto box = [&](const Field& f) {
        c.Fill(left, y, width, Px(0.45), RGB(225, 238, 250));
        c.Frame(left, y, width, Px(0.45), RGB(60, 110, 170));
        c.Font(9);
        c.Text(left + Px(0.08), y + Px(0.05), f.label, RGB(40, 70, 120));
        c.Font(14, false, false, true);
        c.Text(left + Px(2.2), y + Px(0.1), f.value, kPenBlue);
        y += Px(0.55);
    };
    DrawFormHeading(c, left, y, L"1. Applicant");
    y += Px(0.35);
    for (const Field& f : applicant) box(f);
    y += Px(0.2);
    DrawFormHeading(c, left, y, L"2. Vehicle");
    y += Px(0.35);
    for (const Field& f : vehicle) box(f);
    return y;
}

/// Four tick boxes, the second one crossed; answers the y below them.
int DrawPermitChoices(Canvas& c, int left, int y) {
    DrawFormHeading(c, left, y, L"3. Permit wanted");
    y += Px(0.4);
    const wchar_t* options[] = {L"Resident, zone A", L"Resident, zone B", L"Visitor (ten days)",
                                L"Business"};
    constexpr int kCrossed = 1;
    // The bound has to match the number of entries in `options`; an entry added there is not drawn
    // until it is raised.
    for (int i = 0; i < 4; ++i) {
        c.Frame(left, y, Px(0.22), Px(0.22), kInk);
        if (i == kCrossed) {
            c.Font(14, true);
            // TextOutW puts the top of the character cell at y, and a cell has some blank space
            // above a capital. Starting 8 pixels higher brings the X into the box.
            c.Text(left + Px(0.03), y - Px(0.04), L"X", kPenBlue);
        }
        // Set again for each option, because the cross leaves the 14 point bold font selected.
        c.Font(11);
        c.Text(left + Px(0.35), y, options[i]);
        y += Px(0.35);
    }
    return y;
}

// The box is 240 pixels high. ColourForm puts the signature 300 below its top, so a taller box
// would run into it.
void DrawOfficeBox(Canvas& c, int left, int width, int y) {
    c.Fill(left, y, width, Px(1.2), RGB(255, 246, 200));
    c.Frame(left, y, width, Px(1.2), RGB(200, 150, 20));
    c.Font(9, true);
    c.Text(left + Px(0.1), y + Px(0.08), L"FOR OFFICE USE ONLY", RGB(150, 100, 0));
    c.Font(10);
    c.Text(left + Px(0.1), y + Px(0.4),
           L"Permit no. ____________   Checked by ________   Date ________");
}

void DrawFormSignature(Canvas& c, int left, int y) {
    c.Font(10);
    c.Text(left, y, L"Signature of applicant:");
    c.Font(18, false, true, true);
    // The signature and date are larger than the printed label, so they start 20 pixels higher to
    // stand on about the same line.
    c.Text(left + Px(2.0), y - Px(0.1), L"A. G. Okonkwo", kPenBlue);
    c.Text(left + Px(4.8), y - Px(0.1), L"3/3/2026", kPenBlue);
}

std::shared_ptr<const simcore::FaceImage> ColourForm() {
    Canvas c(8.27, 11.69);  // A4
    const int left = Px(0.7), width = c.Width() - Px(1.4);
    DrawFormBanner(c, left);
    // From here y runs down the page. The fields start at 300 and end at 1360: two headings of 70,
    // eight boxes of 110 and a gap of 40. The choices run from 1400 to 1760, the office box starts
    // at 1820 and the signature at 2120, on a page 2338 high.
    int y = DrawFormFields(c, left, width, Px(1.5));
    y = DrawPermitChoices(c, left, y + Px(0.2));
    y += Px(0.3);
    DrawOfficeBox(c, left, width, y);
    DrawFormSignature(c, left, y + Px(1.5));
    return c.Finish();
}

std::shared_ptr<const simcore::FaceImage> Receipt() {
    Canvas c(3.15, 6.3);  // 80 mm roll, torn off short
    const int left = Px(0.15), right = c.Width() - Px(0.15);
    c.Font(14, true);
    c.Text(Px(0.55), Px(0.2), L"CORNER MARKET");
    c.Font(8);
    c.Text(Px(0.5), Px(0.5), L"3 Station Parade, Ilkley  LS29 8HB");
    c.Text(Px(0.75), Px(0.65), L"Tel 01943 555 067");
    int y = Px(1.0);
    struct Item {
        const wchar_t* name;
        const wchar_t* price;
    };
    // The prices add up to 17.35. That sum is not calculated but written out twice below, as the
    // total and as the card payment, so a change to a price means changing both.
    const Item items[] = {{L"Semi-skimmed milk 2L", L"1.65"}, {L"Wholemeal loaf", L"1.40"},
                          {L"Free range eggs x6", L"2.10"},   {L"Cheddar 400g", L"3.75"},
                          {L"Bananas 1.02 kg", L"0.87"},      {L"Coffee beans 250g", L"4.99"},
                          {L"Tea bags x80", L"2.49"},         {L"Carrier bag", L"0.10"}};
    c.Font(9);
    for (const auto& item : items) {
        c.Text(left, y, item.name);
        c.TextRight(right, y, item.price);
        y += Px(0.2);
    }
    c.Fill(left, y + Px(0.05), right - left, 2, kInk);
    y += Px(0.15);
    c.Font(11, true);
    c.Text(left, y, L"TOTAL");
    c.TextRight(right, y, L"17.35");
    y += Px(0.3);
    c.Font(9);
    c.Text(left, y, L"Card (contactless)");
    c.TextRight(right, y, L"17.35");
    y += Px(0.2);
    c.Text(left, y, L"12/03/2026  17:42   Till 2   #0481");
    y += Px(0.4);
    // Even steps draw a bar, odd steps leave a gap. The widths run 2, 4, 6 pixels and start over,
    // so bars and gaps repeat every six steps, or 24 pixels. They come from the step number alone
    // and encode no text. The loop tests where a bar starts, so the last one, at 556, ends at 562.
    for (int i = 0, x = Px(0.35); x < c.Width() - Px(0.35); ++i) {  // a barcode
        const int w = 1 + (i * 7 % 3);
        if (i % 2 == 0) c.Fill(x, y, w * 2, Px(0.45), kInk);
        x += w * 2;
    }
    y += Px(0.6);
    c.Font(9, true);
    c.Text(Px(0.45), y, L"Thank you for shopping local!");
    return c.Finish();
}

std::shared_ptr<const simcore::FaceImage> PunchedSheet() {
    Canvas c(8.5, 11.0);
    c.Font(16, true);
    c.Text(Px(1.2), Px(0.8), L"Minutes of the Residents' Committee", kNavy);
    c.Font(10);
    c.Text(Px(1.2), Px(1.15), L"Meeting of 2 March 2026, Community Hall, 7.30 pm", RGB(70, 70, 70));
    const wchar_t* items[] = {
        L"1. Apologies were received from Mr Hughes and Mrs Patel.",
        L"2. The minutes of the February meeting were approved without change.",
        L"3. Street lighting: the council has agreed to replace the two broken lamps on Ash Grove "
        L"before the end of the month. Mr Brennan will follow this up by telephone.",
        L"4. Summer fair: the date is fixed for Saturday 20 June. Volunteers are needed for the "
        L"tombola, the cake stall and car parking; a sign-up sheet will go round the newsletter.",
        L"5. Treasurer's report: the balance stands at 2,314.60 after the insurance renewal. "
        L"Subscriptions remain at 12.00 a household.",
        L"6. Any other business: residents asked for a bench near the bus stop on Mill Road. "
        L"The chair will write to the parish council.",
        L"The meeting closed at 9.05 pm. Next meeting: Monday 6 April.",
    };
    int y = Px(1.7);
    c.Font(11, false, true);
    for (const wchar_t* text : items)
        y = c.Paragraph(Px(1.2), y, c.Width() - Px(2.2), text, kInk) + Px(0.18);
    // Two filing holes, 80 mm apart, 12 mm in: through them the scanner sees its dark roller.
    const COLORREF hole = RGB(8, 8, 8);
    // `apart` is half the distance between the holes: 80 mm is 3.15 inches, or 630 pixels, so 315.
    // With the middle at 1100 the centres lie at 785 and 1415.
    const int cx = Px(0.47), middle = c.Height() / 2, apart = Px(80 / 25.4 / 2);
    c.Disc(cx, middle - apart, Px(1.0 / 8), hole);
    c.Disc(cx, middle + apart, Px(1.0 / 8), hole);
    return c.Finish();
}

std::shared_ptr<const simcore::FaceImage> BlankBack() {
    Canvas c(8.5, 11.0);
    auto image = c.Finish();
    if (!image) return nullptr;
    // Finish answers a picture that cannot be changed, so the grain goes into a copy.
    auto grained = std::make_shared<simcore::FaceImage>(*image);
    // The fixed start value gives the same grain at every drawing, so two scans of a blank back
    // can be compared.
    std::uint32_t seed = 12345;  // paper grain: a few levels below white, never text
    for (auto& v : grained->rgb) {
        seed = seed * 1103515245u + 12345u;
        // Uses bits 16 and 17, since the lowest bits of such a generator repeat after very few
        // steps. The result is 252 to 255: the first seed computed is 3554416254, which shifted
        // gives 54236, remainder 0, so 252. Each colour channel gets its own value.
        v = static_cast<std::uint8_t>(252 + ((seed >> 16) % 4));
    }
    return grained;
}

}  // namespace

// Draws the page anew at each call; PlatformSheets keeps the result. The id arrives there as a
// cast number, so a value outside the list can get here and answers null, which the caller reports
// as an error.
std::shared_ptr<const simcore::FaceImage> DrawSample(simcore::SampleId sample) {
    switch (sample) {
    case simcore::SampleId::Letter:
        return Letter();
    case simcore::SampleId::ColourForm:
        return ColourForm();
    case simcore::SampleId::Receipt:
        return Receipt();
    case simcore::SampleId::PunchedSheet:
        return PunchedSheet();
    case simcore::SampleId::BlankBack:
        return BlankBack();
    }
    return nullptr;
}

}  // namespace sim
