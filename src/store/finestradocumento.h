#pragma once

class DocumentoPratica;

// What the valuation, composition, sheets and imports ask of the window of an open document. The document
// window implements it; tests pass a recording fake.
class FinestraDocumento {
public:
    virtual ~FinestraDocumento() = default;

    virtual DocumentoPratica &documento() = 0;
    // Tables frozen around a long operation (nested calls count; the outermost unfreeze restores).
    virtual void CongelaTutto(bool lParziale) = 0;
    virtual void ScongelaTutto(bool lParziale) = 0;
};
