/*
 * Drives the classification page: it fetches model names from the server, loads one model's train
 * images and dataset, and carries out deletes, moves and training. pageReady() builds the client
 * and starts bootstrap(), which picks the first suggested model and loads it. Answers pass through
 * the ClassificationData parsers into setLists(), which fills the two list models that the page
 * shows. Deletes and training take two steps: an ask method stores the pending action, then
 * confirm() runs it. Each request is a coroutine that checks a ticket after waiting, before it
 * touches the page's state again.
 */
#include "classificationmanagerpagestate.h"

#include "frigateapiclient.h"
#include "hostinput.h"
#include "serverconfignotifier.h"

#include <utility>

using ClassificationData::Category;
using ClassificationData::Image;

TrainImagesModel::TrainImagesModel(QObject *parent)
    : KeyedListModel(parent)
{
    // The count property reads rowCount(), so its signal has to follow each insertion and removal;
    // a row that changes in place leaves the count as it was.
    connect(this, &QAbstractItemModel::rowsInserted, this, &TrainImagesModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TrainImagesModel::countChanged);
}

int TrainImagesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist under the invalid root index, and a valid parent is a row, which has
    // no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TrainImagesModel::data(const QModelIndex &index, int role) const
{
    // isValid() already rules out negative rows, so the upper bound is what remains to check
    // before at(), which must not be given a row past the end.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case ImageIdRole:
        return r.imageId;
    case DisplayNameRole:
        return r.displayName;
    case ThumbnailRole:
        return r.thumbnail;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrainImagesModel::roleNames() const
{
    return { { ImageIdRole, "imageId" }, { DisplayNameRole, "displayName" }, { ThumbnailRole, "thumbnail" } };
}

void TrainImagesModel::setRows(QList<Row> rows)
{
    // Rows are matched by image id, so a new display name or thumbnail belongs to the same row.
    // parseTrainImages gives one image per id, which keeps the keys unique.
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        return row.imageId;
    });
}

DatasetCategoriesModel::DatasetCategoriesModel(QObject *parent)
    : KeyedListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &DatasetCategoriesModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &DatasetCategoriesModel::countChanged);
}

int DatasetCategoriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DatasetCategoriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return r.name;
    case ImageIdsRole:
        return r.imageIds;
    case ImageNamesRole:
        return r.imageNames;
    case ThumbnailsRole:
        return r.thumbnails;
    default:
        return {};
    }
}

QHash<int, QByteArray> DatasetCategoriesModel::roleNames() const
{
    return { { NameRole, "name" },
        { ImageIdsRole, "imageIds" },
        { ImageNamesRole, "imageNames" },
        { ThumbnailsRole, "thumbnails" } };
}

void DatasetCategoriesModel::setRows(QList<Row> rows)
{
    // The category name is the key, so a category whose images changed is still the same row,
    // while a renamed one counts as another row.
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        return row.name;
    });
}

ClassificationManagerPageState::ClassificationManagerPageState(QObject *parent)
    : PageState(parent)
    , m_trainImages(new TrainImagesModel(this))
    , m_categories(new DatasetCategoriesModel(this))
{
    // The page begins in the loading state because loadSuggestions() does not turn it on;
    // bootstrap() or the first model load turns it off.
    setLoading(true);
}

ClassificationManagerPageState::~ClassificationManagerPageState() = default;

void ClassificationManagerPageState::pageReady()
{
    // Returning for missing services leaves m_started false, so a later call can still start the
    // page; once started, further calls do nothing.
    if (m_started || !services())
        return;
    m_started = true;
    // A client of its own, on the configuration the settings screen shows (its fields are the
    // stored record's), so the page keeps a session of its own.
    const auto notifier = services()->serverConfigNotifier();
    // Without a stored configuration m_api stays null, and loadSuggestions() then reports that
    // there is no server.
    if (notifier && notifier->config()) {
        const FrigateServerConfig &stored = *notifier->config();
        m_api = FrigateApiClient::create(HostInput::buildConfig(HostInput::fieldsFromConfig(stored), stored));
    }
    bootstrap();
}

void ClassificationManagerPageState::setFieldText(const QString &text)
{
    // Unchanged text emits nothing, which keeps a two-way binding with the field from looping.
    if (m_fieldText == text)
        return;
    m_fieldText = text;
    Q_EMIT fieldTextChanged();
}

QString ClassificationManagerPageState::currentModel() const
{
    // Blank text counts as empty: with "  " in the field and "shirt_color" loaded last, the result
    // is "shirt_color"; with " face_expression " typed it is "face_expression".
    const QString typed = m_fieldText.trimmed();
    return typed.isEmpty() ? m_lastModel.trimmed() : typed;
}

ClassificationManagerPageState::Notice ClassificationManagerPageState::notice() const
{
    // The order is the priority: a missing admin right hides the HTML notice, and both hide the
    // one about no models.
    if (m_adminRequired)
        return AdminNotice;
    if (m_htmlResponse)
        return HtmlNotice;
    // An empty suggestion list alone is not enough, since it is also empty before the first answer
    // and after a failed one; m_noSuggestions is set when the server did answer with no names.
    if (m_noSuggestions && m_suggestions.isEmpty())
        return NoModelsNotice;
    return NoNotice;
}

QString ClassificationManagerPageState::friendly(const ApiError &error) const
{
    return ClassificationData::friendlyError(error.message, [this](const char *key) {
        return textFor(key);
    });
}

QCoro::Task<> ClassificationManagerPageState::bootstrap()
{
    const LoadTicket life = lifeTicket();
    co_await loadSuggestions();
    if (!life.current())
        co_return;
    if (!m_suggestions.isEmpty()) {
        m_lastModel = m_suggestions.first();
        setFieldText(m_suggestions.first());
        co_await loadCurrentModelData(true);
        co_return;
    }
    // Reached when there is no model to load, so nothing else would end the loading state set in
    // the constructor.
    setLoading(false);
}

QCoro::Task<> ClassificationManagerPageState::loadSuggestions()
{
    const LoadTicket life = lifeTicket();
    // The local shared pointer keeps the client alive for the whole wait, whatever happens to
    // m_api meanwhile.
    const auto api = m_api;
    if (!api) {
        fail(ApiError::apiException(noServerText()));
        co_return;
    }
    const auto names = co_await api->getClassificationModelNames(scope());
    if (!life.current())
        co_return;
    if (names) {
        m_suggestions = *names;
        m_noSuggestions = names->isEmpty();
        m_adminRequired = false;
        m_htmlResponse = false;
    } else {
        // A failure keeps the earlier suggestions and says nothing about whether models exist, so
        // m_noSuggestions goes back to false. The flags are read from the raw message, not from
        // the friendly text.
        setErrorText(friendly(names.error()));
        m_adminRequired = ClassificationData::isAdminRequiredError(names.error().message);
        m_htmlResponse = ClassificationData::isHtmlResponseError(names.error().message);
        m_noSuggestions = false;
    }
    Q_EMIT stateChanged();
}

QCoro::Task<> ClassificationManagerPageState::loadCurrentModelData(bool showSpinner)
{
    // The name is fixed before any wait, so typing in the field during the load cannot mix two
    // models.
    const QString model = currentModel();
    // Any older load still running is stale from here: it never fills this model's lists.
    const LoadTicket ticket = beginLoad();
    // The ticket is taken before this check on purpose: an older load that answers later would
    // otherwise refill the lists cleared here.
    if (model.isEmpty()) {
        setLoading(false);
        m_refreshing = false;
        setErrorText(textFor("classification.emptyModel"));
        setLists({}, {});
        Q_EMIT stateChanged();
        co_return;
    }
    m_lastModel = model;
    Q_EMIT fieldTextChanged();
    setErrorText({});
    m_adminRequired = false;
    m_htmlResponse = false;
    if (showSpinner)
        setLoading(true);
    else
        m_refreshing = true;
    Q_EMIT stateChanged();
    const auto api = m_api;
    if (!api) {
        fail(ApiError::apiException(noServerText()));
        co_return;
    }
    // Both requests run at once.
    auto trainTask = api->getClassificationTrainImages(model, scope());
    auto datasetTask = api->getClassificationDataset(model, scope());
    // Both tasks exist before the first wait, so the total is about the slower request: 2 s and 3
    // s take about 3 s, not 5 s.
    const auto train = co_await std::move(trainTask);
    const auto dataset = co_await std::move(datasetTask);
    // A stale load leaves without touching the loading flags, because they now belong to the newer
    // load.
    if (!ticket.current())
        co_return;
    // Both answers are needed; one failure discards the other's data. When both fail, the train
    // images' error is shown.
    if (!train || !dataset) {
        fail(train ? dataset.error() : train.error());
        co_return;
    }
    // Must come before setLists(), which builds the picture addresses from m_shownModel.
    m_shownModel = model;
    setLists(ClassificationData::parseTrainImages(*train), ClassificationData::parseDataset(*dataset));
    // Both flags are cleared whichever kind of load this was: a refresh may have overtaken a load
    // with the spinner, and the overtaken one returns without clearing its own.
    setLoading(false);
    m_refreshing = false;
    setErrorText({});
    Q_EMIT stateChanged();
}

void ClassificationManagerPageState::fail(const ApiError &error)
{
    setLoading(false);
    m_refreshing = false;
    setErrorText(friendly(error));
    m_adminRequired = ClassificationData::isAdminRequiredError(error.message);
    m_htmlResponse = ClassificationData::isHtmlResponseError(error.message);
    // The lists are emptied so that an earlier model's images do not stand beside the error of
    // this load.
    setLists({}, {});
    Q_EMIT stateChanged();
}

void ClassificationManagerPageState::setLists(const QList<Image> &train, const QList<Category> &dataset)
{
    // These copies are what the ask methods search by id; the list models hold the rows made for
    // display.
    m_train = train;
    m_dataset = dataset;
    // Gives "" when the name cannot form a path or there is no client, so the row still appears,
    // without a picture address.
    const auto address = [this](const std::optional<QString> &path) {
        return path && m_api ? m_api->buildUrl(*path) : QString();
    };
    QList<TrainImagesModel::Row> trainRows;
    for (const Image &image : train)
        trainRows << TrainImagesModel::Row { image.id,
            image.displayName,
            address(ClassificationData::trainImagePath(m_shownModel, image.id)) };
    m_trainImages->setRows(std::move(trainRows));
    QList<DatasetCategoriesModel::Row> categoryRows;
    for (const Category &category : dataset) {
        // The three lists grow together, one entry each per image, so index 2 in each of them
        // means the same image. A skipped append would shift the rest.
        DatasetCategoriesModel::Row row { category.name, {}, {}, {} };
        for (const Image &image : category.images) {
            row.imageIds << image.id;
            row.imageNames << image.displayName;
            row.thumbnails << address(ClassificationData::datasetImagePath(m_shownModel, category.name, image.id));
        }
        categoryRows << row;
    }
    m_categories->setRows(std::move(categoryRows));
}

void ClassificationManagerPageState::manualLoad()
{
    loadCurrentModelData(true);
}

void ClassificationManagerPageState::chooseSuggestion(const QString &name)
{
    m_lastModel = name;
    setFieldText(name);
    loadCurrentModelData(true);
}

void ClassificationManagerPageState::refresh()
{
    loadCurrentModelData(false);
}

// Returns a copy, so the caller's image stays valid when a reload replaces m_train. An id that is
// not in the list gives nullopt, and the callers then do nothing.
std::optional<Image> ClassificationManagerPageState::trainImage(const QString &imageId) const
{
    for (const Image &image : m_train) {
        if (image.id == imageId)
            return image;
    }
    return std::nullopt;
}

void ClassificationManagerPageState::askDeleteDatasetImage(const QString &category, const QString &imageId)
{
    const QString model = currentModel();
    if (model.isEmpty()) {
        showMessage(textFor("classification.noModelName"));
        return;
    }
    for (const Category &c : std::as_const(m_dataset)) {
        if (c.name != category)
            continue;
        for (const Image &image : c.images) {
            if (image.id != imageId)
                continue;
            // Stored before the signal, since a connected slot may call confirm() at once. It
            // holds copies of all the request needs, so a reload while the question is open does
            // not change its target.
            m_pending = { Action::DeleteDataset, model, category, image };
            // The two-argument arg() fills both places in one pass, so a "%2" inside an image name
            // is not taken for the category's place.
            Q_EMIT confirmRequested(textFor("classification.deleteDatasetTitle"),
                textFor("classification.deleteDatasetQuestion").arg(image.displayName, category),
                textFor("classification.delete"));
            return;
        }
    }
}

void ClassificationManagerPageState::askDeleteTrainImage(const QString &imageId)
{
    const QString model = currentModel();
    if (model.isEmpty()) {
        showMessage(textFor("classification.noModelName"));
        return;
    }
    const auto image = trainImage(imageId);
    if (!image)
        return;
    m_pending = { Action::DeleteTrain, model, {}, *image };
    Q_EMIT confirmRequested(textFor("classification.deleteTrainTitle"),
        textFor("classification.deleteTrainQuestion").arg(image->displayName),
        textFor("classification.delete"));
}

void ClassificationManagerPageState::askTrain()
{
    const QString model = currentModel();
    if (model.isEmpty()) {
        showMessage(textFor("classification.noModelName"));
        return;
    }
    if (m_training)
        return;
    m_pending = { Action::Train, model, {}, {} };
    Q_EMIT confirmRequested(textFor("classification.trainTitle"),
        textFor("classification.trainQuestion").arg(model) + QStringLiteral("\n\n")
            + textFor("classification.trainNote"),
        textFor("classification.train"));
}

void ClassificationManagerPageState::confirm()
{
    // The pending action is taken out before it runs, so a second confirm() finds Action::None and
    // cannot repeat a delete.
    const Pending pending = std::exchange(m_pending, {});
    switch (pending.action) {
    case Action::None:
        return;
    case Action::DeleteDataset:
    case Action::DeleteTrain:
        runDelete(pending);
        return;
    case Action::Train:
        if (!m_training)
            runTrain(pending.model);
        return;
    }
}

void ClassificationManagerPageState::dismiss()
{
    m_pending = {};
}

// The action is taken by value because the coroutine outlives confirm(), whose local variable a
// reference would point to.
QCoro::Task<> ClassificationManagerPageState::runDelete(Pending pending)
{
    const LoadTicket life = lifeTicket();
    const auto api = m_api;
    if (!api)
        co_return;
    const QStringList ids { pending.image.id };
    const bool dataset = pending.action == Action::DeleteDataset;
    // No co_await inside a conditional: GCC 12 destroys its temporaries twice.
    ApiStatus done;
    if (dataset)
        done = co_await api->deleteClassificationDatasetImages(pending.model, pending.category, ids, scope());
    else
        done = co_await api->deleteClassificationTrainImages(pending.model, ids, scope());
    if (!life.current())
        co_return;
    if (!done) {
        showMessage(friendly(done.error()));
        co_return;
    }
    // The reload is awaited first, so the message comes after the lists have been refreshed. It is
    // shown even if the reload fails, because the delete itself succeeded.
    co_await loadCurrentModelData(false);
    if (!life.current())
        co_return;
    showMessage(textFor(dataset ? "classification.datasetDeleted" : "classification.trainDeleted"));
}

void ClassificationManagerPageState::askCategorize(const QString &imageId)
{
    const QString model = currentModel();
    if (model.isEmpty()) {
        showMessage(textFor("classification.noModelName"));
        return;
    }
    const auto image = trainImage(imageId);
    if (!image)
        return;
    // A new serial marks a new sheet and resets its saving flag and error, so an answer still due
    // for the previous sheet can be told apart.
    m_sheet = Sheet { m_sheet.serial + 1, model, *image, false, {}, image->displayName };
    Q_EMIT categorizeChanged();
    Q_EMIT categorizeRequested();
}

void ClassificationManagerPageState::categorize(const QString &category)
{
    // A sheet that was never opened has an empty model, and one that is saving already has its
    // request under way; neither may send.
    if (m_sheet.saving || m_sheet.model.isEmpty())
        return;
    const QString target = category.trimmed();
    if (target.isEmpty()) {
        m_sheet.error = textFor("classification.emptyTarget");
        Q_EMIT categorizeChanged();
        return;
    }
    m_sheet.saving = true;
    m_sheet.error.clear();
    Q_EMIT categorizeChanged();
    runCategorize(m_sheet.serial, m_sheet.model, m_sheet.image, target);
}

// The parameters are copies because askCategorize() may replace m_sheet while the request runs.
QCoro::Task<>
ClassificationManagerPageState::runCategorize(quint64 serial, QString model, Image image, QString category)
{
    const LoadTicket life = lifeTicket();
    const auto api = m_api;
    if (!api)
        co_return;
    const ApiStatus done = co_await api->categorizeClassificationImage(model, category, image.id, scope());
    if (!life.current())
        co_return;
    // If sheet 3 sent the request and sheet 4 is open when the answer comes, 3 != 4, so sheet 4
    // keeps its own saving flag and error and is not closed.
    const bool sameSheet = serial == m_sheet.serial;
    if (!done) {
        if (sameSheet) {
            m_sheet.saving = false;
            m_sheet.error = friendly(done.error());
            Q_EMIT categorizeChanged();
        }
        co_return;
    }
    if (sameSheet) {
        m_sheet.saving = false;
        Q_EMIT categorizeChanged();
        Q_EMIT categorizeDone();
    }
    // The move did happen on the server, so the message and the reload follow even when another
    // sheet is open.
    showMessage(textFor("classification.moved").arg(image.displayName, category));
    co_await loadCurrentModelData(false);
}

QCoro::Task<> ClassificationManagerPageState::runTrain(QString model)
{
    const LoadTicket life = lifeTicket();
    const auto api = m_api;
    if (!api)
        co_return;
    // Set after the client check, so the early return cannot leave it on, and before the wait, so
    // askTrain() and confirm() refuse a second training meanwhile.
    m_training = true;
    Q_EMIT stateChanged();
    const ApiStatus done = co_await api->trainClassificationModel(model, scope());
    if (!life.current())
        co_return;
    // The flag covers the request up to its answer and is cleared for success and failure alike,
    // before the message is shown.
    m_training = false;
    Q_EMIT stateChanged();
    showMessage(done ? textFor("classification.trainingStarted").arg(model) : friendly(done.error()));
}
