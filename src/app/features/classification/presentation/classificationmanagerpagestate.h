#pragma once

#include "classificationdata.h"
#include "keyedlistmodel.h"
#include "pagestate.h"

#include <QCoroTask>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

/// The train images of the loaded model, keyed by image id.
class TrainImagesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ClassificationManagerPageState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role { ImageIdRole = Qt::UserRole + 1, DisplayNameRole, ThumbnailRole };
    struct Row {
        QString imageId;
        QString displayName;
        QString thumbnail; // full address, "" when the id is no file name
        bool operator==(const Row &) const = default;
    };
    explicit TrainImagesModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

/// The dataset of the loaded model, one row per category keyed by its name; each row carries its
/// images as three parallel lists.
class DatasetCategoriesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ClassificationManagerPageState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role { NameRole = Qt::UserRole + 1, ImageIdsRole, ImageNamesRole, ThumbnailsRole };
    struct Row {
        QString name;
        QStringList imageIds;
        QStringList imageNames;
        QStringList thumbnails;
        bool operator==(const Row &) const = default;
    };
    explicit DatasetCategoriesModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

/// Backs ClassificationManagerPage: the server's model names as suggestions, the chosen model's
/// train images and dataset (loads carry a ticket, so only the newest fills the lists), and the
/// image actions and training, each carrying the image's id. Talks to the server through a client
/// of its own, with its own session.
class ClassificationManagerPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// The model field's text.
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged FINAL)
    /// The field trimmed, else the last model chosen or loaded.
    Q_PROPERTY(QString currentModel READ currentModel NOTIFY fieldTextChanged FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool training READ training NOTIFY stateChanged FINAL)
    Q_PROPERTY(Notice notice READ notice NOTIFY stateChanged FINAL)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY stateChanged FINAL)
    Q_PROPERTY(TrainImagesModel *trainImages READ trainImages CONSTANT FINAL)
    Q_PROPERTY(DatasetCategoriesModel *categories READ categories CONSTANT FINAL)
    Q_PROPERTY(bool categorizeSaving READ categorizeSaving NOTIFY categorizeChanged FINAL)
    Q_PROPERTY(QString categorizeError READ categorizeError NOTIFY categorizeChanged FINAL)
    Q_PROPERTY(QString categorizeImageName READ categorizeImageName NOTIFY categorizeChanged FINAL)

public:
    enum Notice { NoNotice, AdminNotice, HtmlNotice, NoModelsNotice };
    Q_ENUM(Notice)

    explicit ClassificationManagerPageState(QObject *parent = nullptr);
    ~ClassificationManagerPageState() override;

    QString fieldText() const { return m_fieldText; }
    void setFieldText(const QString &text);
    QString currentModel() const;
    bool refreshing() const { return m_refreshing; }
    bool training() const { return m_training; }
    Notice notice() const;
    QStringList suggestions() const { return m_suggestions; }
    TrainImagesModel *trainImages() const { return m_trainImages; }
    DatasetCategoriesModel *categories() const { return m_categories; }
    bool categorizeSaving() const { return m_sheet.saving; }
    QString categorizeError() const { return m_sheet.error; }
    QString categorizeImageName() const { return m_sheet.imageName; }

    /// "Load" and the field's search action: the current model with the spinner.
    Q_INVOKABLE void manualLoad();
    /// A suggestion chip: that model becomes the field's text and loads with the spinner.
    Q_INVOKABLE void chooseSuggestion(const QString &name);
    /// The refresh action: the current model again, without the spinner.
    Q_INVOKABLE void refresh();

    /// Each asks for its confirmation (confirmRequested), or shows why it cannot start.
    Q_INVOKABLE void askDeleteDatasetImage(const QString &category, const QString &imageId);
    Q_INVOKABLE void askDeleteTrainImage(const QString &imageId);
    Q_INVOKABLE void askTrain();
    /// The confirmation's answer for the action it was asked for.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismiss();

    /// Opens the categorize sheet for a train image (categorizeRequested), or shows why not.
    Q_INVOKABLE void askCategorize(const QString &imageId);
    /// The sheet's "Move": sends the category typed, trimmed.
    Q_INVOKABLE void categorize(const QString &category);

    /// The client the page uses; tests read its configuration.
    std::shared_ptr<FrigateApiClient> pageClient() const { return m_api; }

Q_SIGNALS:
    void fieldTextChanged();
    void stateChanged();
    void categorizeChanged();
    void confirmRequested(const QString &title, const QString &question, const QString &confirmText);
    void categorizeRequested();
    /// The categorize request succeeded: the sheet closes.
    void categorizeDone();

protected:
    void pageReady() override;

private:
    enum class Action { None, DeleteDataset, DeleteTrain, Train };
    struct Pending {
        Action action = Action::None;
        QString model;
        QString category;
        ClassificationData::Image image;
    };
    struct Sheet {
        quint64 serial = 0;
        QString model;
        ClassificationData::Image image;
        bool saving = false;
        QString error;
        QString imageName;
    };

    QCoro::Task<> bootstrap();
    QCoro::Task<> loadSuggestions();
    QCoro::Task<> loadCurrentModelData(bool showSpinner);
    QCoro::Task<> runDelete(Pending pending);
    QCoro::Task<> runCategorize(quint64 serial, QString model, ClassificationData::Image image, QString category);
    QCoro::Task<> runTrain(QString model);
    void setLists(const QList<ClassificationData::Image> &train, const QList<ClassificationData::Category> &dataset);
    void fail(const ApiError &error);
    QString friendly(const ApiError &error) const;
    std::optional<ClassificationData::Image> trainImage(const QString &imageId) const;

    std::shared_ptr<FrigateApiClient> m_api;
    bool m_started = false;
    QString m_fieldText;
    QString m_lastModel;
    QString m_shownModel; // the model whose lists are shown, for their picture addresses
    bool m_refreshing = false;
    bool m_training = false;
    bool m_adminRequired = false;
    bool m_htmlResponse = false;
    bool m_noSuggestions = false;
    QStringList m_suggestions;
    QList<ClassificationData::Image> m_train;
    QList<ClassificationData::Category> m_dataset;
    TrainImagesModel *m_trainImages;
    DatasetCategoriesModel *m_categories;
    Pending m_pending;
    Sheet m_sheet;
};
